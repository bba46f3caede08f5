/*
 * Holds the console text twice: in m_text with "\r\n" line ends, which is what the cap is applied
 * to, and in the read-only view with "\n". Append and Clear change both together, and Show
 * rebuilds the view from m_text.
 */
#include "admin/Console.h"

#include "admin/CappedText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

CConsole::CConsole(QWidget* parent) : QWidget(parent), m_view(new QPlainTextEdit(this))
{
    setWindowTitle("Message Console");
    m_view->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void CConsole::Append(const std::string& text)
{
    // A true result means the view can't be brought up to date by adding a line, so it is reloaded
    // whole.
    if (AppendCapped(m_text, text + "\r\n")) {
        Show();
        return;
    }
    // The common case adds a line without laying out the whole text again.
    QString line = QString::fromStdString(text);
    line.replace("\r\n", "\n");
    // Text is inserted at the cursor, which a click may have moved, so it goes to the end first.
    // The second move scrolls the new line into view.
    m_view->moveCursor(QTextCursor::End);
    m_view->insertPlainText(line + "\n");
    m_view->moveCursor(QTextCursor::End);
}

void CConsole::Clear()
{
    m_text.clear();
    m_view->clear();
}

void CConsole::Show()
{
    QString all = QString::fromStdString(m_text);
    all.replace("\r\n", "\n");
    m_view->setPlainText(all);
    m_view->moveCursor(QTextCursor::End);
}
