#include "upkeep/ReportOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CReportOptionsDialog::CReportOptionsDialog(const ReportOptionsRequest& r, QWidget* parent)
    : QDialog(parent), m_maxLength(r.maxLength)
{
    setWindowTitle(QString::fromStdString(r.title));
    output = new QLineEdit(QString::fromStdString(r.defaultName));
    output->setObjectName("output");
    if (r.maxLength != 0)
        output->setMaxLength(static_cast<int>(r.maxLength));
    // Wide enough for the longest name the report takes, within reason.
    output->setMinimumWidth(output->fontMetrics().averageCharWidth() * 40);
    auto* label = new QLabel("Report &Output");
    label->setBuddy(output);
    browse = new QPushButton("...");
    browse->setObjectName("browse");
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 24);
    selectedOnly = new QCheckBox(QString::fromStdString(r.selectionText));
    selectedOnly->setChecked(false);
    selectedOnly->setEnabled(r.selectionEnabled);
    summariesOnly = new QCheckBox("&Directory Summaries Only");
    summariesOnly->setVisible(r.offerSummaries);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CReportOptionsDialog::Browse);

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(output, 1, 0);
    grid->addWidget(browse, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(selectedOnly);
    if (r.offerSummaries)
        layout->addWidget(summariesOnly);
    layout->addStretch();
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

void CReportOptionsDialog::Browse()
{
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), output->text(), "Text files (*.txt)");
    if (chosen.isEmpty())
        return;
    QString name = chosen;
    // As the name box would have stopped the typing.
    if (m_maxLength != 0 && static_cast<std::size_t>(name.size()) > m_maxLength)
        name.truncate(static_cast<qsizetype>(m_maxLength));
    output->setText(name);
}

ReportOptionsChoice CReportOptionsDialog::Choice() const
{
    ReportOptionsChoice c;
    c.fileName = output->text().toStdString();
    c.selectedOnly = selectedOnly->isEnabled() && selectedOnly->isChecked();
    c.summariesOnly = summariesOnly->isChecked();
    return c;
}
