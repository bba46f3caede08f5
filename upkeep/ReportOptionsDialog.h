#pragma once
// A report's options window: "Report &Output" (the file name, as long as the report allows),
// a browse button, the selection option, and for the file report "&Directory Summaries Only".

#include "upkeep/ReportCommands.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CReportOptionsDialog(const ReportOptionsRequest& request, QWidget* parent = nullptr);
    ReportOptionsChoice Choice() const;

private:
    void Browse();

    QLineEdit* m_output;
    QPushButton* m_browse;
    QCheckBox* m_selectedOnly;
    QCheckBox* m_summariesOnly;  // hidden unless offered

    std::size_t m_maxLength;
};
