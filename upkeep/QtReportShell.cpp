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
    std::string name = chosen.toStdString();
    if (maxLength && name.size() > maxLength)
        name.resize(maxLength);  // as the name box would have stopped the typing
    return name;
}

bool CQtReportShell::View(const std::string& path)
{
    if (Headless())
        return true;  // nobody to show it to; the report file stays
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QString::fromStdString(path))));
}
