#include "admin/SpyLog.h"

#include "admin/CappedText.h"

#include <QScrollBar>

namespace {

// The pane breaks lines at "\n"; a "\r" would make an empty line of its own.
QString Shown(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return QString::fromStdString(out);
}

}  // namespace

CSpyLog::CSpyLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
}

void CSpyLog::Append(const std::string& piece)
{
    if (AppendCapped(m_text, piece)) {
        setPlainText(Shown(m_text));
    } else {
        moveCursor(QTextCursor::End);
        insertPlainText(Shown(piece));
    }
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    // The cursor may sit on a last line shown only in part; the end is the whole last line.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
