#include "upkeep/QtReportShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

namespace {

bool Headless()
{
    const QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal";
}

}  // namespace

std::optional<std::string> CQtReportShell::AskFileName(const std::string& title, const std::string& defaultName,
                                                       std::size_t maxLength)
{
    const QString chosen = QFileDialog::getSaveFileName(m_parent, QString::fromStdString(title),
                                                        QString::fromStdString(defaultName));
    if (chosen.isEmpty())
        return std::nullopt;
    return LimitReportName(chosen.toStdString(), maxLength);
}

void CQtReportShell::Busy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool CQtReportShell::View(const std::string& path)
{
    if (Headless())
        return true;  // nobody to show it to; the report file stays
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QString::fromStdString(path))));
}
