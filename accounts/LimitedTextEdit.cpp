#include "accounts/LimitedTextEdit.h"

#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

CLimitedTextEdit::CLimitedTextEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), m_limit(limit)
{
    connect(this, &QPlainTextEdit::textChanged, this, &CLimitedTextEdit::Enforce);
}

void CLimitedTextEdit::Enforce()
{
    const QString text = toPlainText();
    if (text.size() <= m_limit)
        return;
    // Drop what went past the limit where it was entered, as a one-line edit does.
    QTextCursor cursor = textCursor();
    const int over = static_cast<int>(text.size()) - m_limit;
    const int end = cursor.position();
    const int start = std::max(0, end - over);
    const QSignalBlocker block(this);
    if (end - start == over) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        setPlainText(text.left(m_limit));
        cursor = textCursor();
        cursor.movePosition(QTextCursor::End);
    }
    setTextCursor(cursor);
}
