#pragma once
// A multi-line edit that takes at most a given number of characters.

#include <QPlainTextEdit>

class CCappedPlainText : public QPlainTextEdit {
public:
    CCappedPlainText(int limit, QWidget* parent = nullptr);

private:
    int m_limit;
};
