#pragma once
// The report shell of the window: a save dialog for the file name and the desktop's viewer
// for the result. Without a display (offscreen or minimal platform) nothing is opened.

#include "upkeep/ReportCommands.h"

class QWidget;

class CQtReportShell : public IReportShell {
public:
    explicit CQtReportShell(QWidget* parent) : m_parent(parent) {}
    std::optional<std::string> AskFileName(const std::string& title, const std::string& defaultName,
                                           std::size_t maxLength) override;
    bool View(const std::string& path) override;
    // The wait cursor.
    void Busy(bool busy) override;

private:
    QWidget* m_parent;
};
