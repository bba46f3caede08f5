#pragma once
// A multi-line edit that takes no more than its limit of characters, typed or pasted.

#include <QPlainTextEdit>

class CLimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    CLimitedTextEdit(int limit, QWidget* parent = nullptr);
    int Limit() const { return m_limit; }

private:
    void Enforce();

    int m_limit;
};
