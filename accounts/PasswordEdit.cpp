#include "accounts/PasswordEdit.h"

CPasswordEdit::CPasswordEdit(const QString& text, const QString& placeholder, QWidget* parent)
    : QLineEdit(text, parent), m_placeholder(placeholder)
{
    setEchoMode(QLineEdit::Password);
}

void CPasswordEdit::SelectPlaceholder()
{
    // Selected, the placeholder goes as a whole with the next key, paste or delete.
    if (!m_placeholder.isEmpty() && text() == m_placeholder)
        selectAll();
}

void CPasswordEdit::keyPressEvent(QKeyEvent* event)
{
    SelectPlaceholder();
    QLineEdit::keyPressEvent(event);
}

void CPasswordEdit::inputMethodEvent(QInputMethodEvent* event)
{
    SelectPlaceholder();
    QLineEdit::inputMethodEvent(event);
}

void CPasswordEdit::contextMenuEvent(QContextMenuEvent* event)
{
    SelectPlaceholder();
    QLineEdit::contextMenuEvent(event);
}
