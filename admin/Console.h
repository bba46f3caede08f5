#pragma once
// The message console: the texts users send with SITE MSG, one per line, read-only.

#include <QWidget>

#include <string>

class QPlainTextEdit;

class CConsole : public QWidget {
    Q_OBJECT
public:
    explicit CConsole(QWidget* parent = nullptr);

    // The text, then "\r\n"; past 10000 characters the first 5000 go.
    void Append(const std::string& text);
    void Clear();
    const std::string& Text() const { return m_text; }

private:
    void Show();

    std::string m_text;  // as the counts see it, with its "\r\n" line ends
    QPlainTextEdit* m_view;
};
