#pragma once
// The report shell of the window: the report's options window and the desktop's viewer for
// the result. Without a display (offscreen or minimal platform) nothing is opened.

#include "upkeep/ReportCommands.h"

class QWidget;

class CQtReportShell : public IReportShell {
public:
    explicit CQtReportShell(QWidget* parent) : m_parent(parent) {}
    std::optional<ReportOptionsChoice> AskOptions(const ReportOptionsRequest& request) override;
    bool View(const std::string& path) override;
    // The wait cursor.
    void Busy(bool busy) override;

private:
    QWidget* m_parent;
};
