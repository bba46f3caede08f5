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

    QLineEdit* output;
    QPushButton* browse;
    QCheckBox* selectedOnly;
    QCheckBox* summariesOnly;  // hidden unless offered

private:
    void Browse();

    std::size_t m_maxLength;
};
