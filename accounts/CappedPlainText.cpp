#include "accounts/CappedPlainText.h"

#include <QTextCursor>

CCappedPlainText::CCappedPlainText(int limit, QWidget* parent) : QPlainTextEdit(parent), m_limit(limit)
{
    // Trim after each change: paste and typing alike end at the limit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = toPlainText();
        if (text.size() <= m_limit)
            return;
        QSignalBlocker quiet(this);
        setPlainText(text.left(m_limit));
        moveCursor(QTextCursor::End);
    });
}
