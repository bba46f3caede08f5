/*
 * Connects the report commands to Qt: a modal options dialog, the wait cursor and the desktop's
 * viewer.
 */
#include "upkeep/QtReportShell.h"

#include "upkeep/ReportOptionsDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

namespace {

bool Headless()
{
    const QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal";
}

}  // namespace

std::optional<ReportOptionsChoice> CQtReportShell::AskOptions(const ReportOptionsRequest& request)
{
    CReportOptionsDialog dialog(request, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

void CQtReportShell::Busy(bool busy)
{
    // Qt stacks override cursors, so every Busy(true) needs its own Busy(false) to bring the
    // normal cursor back.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool CQtReportShell::View(const std::string& path)
{
    if (Headless())
        return true;  // nobody to show it to; the report file stays
    // A relative path does not make a usable file URL, so it is first resolved against the current
    // directory.
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir::current().absoluteFilePath(QString::fromStdString(path))));
}
