#pragma once
// A spy window's text pane: the connection's commands and replies as they pass,
// kept to the capped length and scrolled to the newest line.

#include <QPlainTextEdit>

#include <string>

class CSpyLog : public QPlainTextEdit {
public:
    explicit CSpyLog(QWidget* parent = nullptr);

    void Append(const std::string& piece);
    // The text as the session sent it, line ends included.
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
