/*
 * Shows the options window of a report and collects what the operator entered. The constructor
 * lays out the controls from the request, typing and browsing both put the file name through
 * LimitReportName, and Choice turns the state of the controls into the answer.
 */
#include "upkeep/ReportOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CReportOptionsDialog::CReportOptionsDialog(const ReportOptionsRequest& r, QWidget* parent)
    : QDialog(parent), m_maxLength(r.maxLength)
{
    setWindowTitle(QString::fromStdString(r.title));
    output = new QLineEdit(QString::fromStdString(r.defaultName));
    output->setObjectName("output");
    // The limit is the name's, as typed; the folder in front of it is kept whole.
    connect(output, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes only from the operator's editing, not from setText, so the correction
        // below does not call this handler again.
        const QString limited = QString::fromStdString(LimitReportName(text.toStdString(), m_maxLength));
        if (limited == text)
            return;
        // Read before setText, which moves the cursor to the end; the min keeps it inside the
        // shortened text.
        const int cursor = std::min(output->cursorPosition(), static_cast<int>(limited.size()));
        output->setText(limited);
        output->setCursorPosition(cursor);
    });
    // Wide enough for the longest name the report takes, within reason.
    output->setMinimumWidth(output->fontMetrics().averageCharWidth() * 40);
    auto* label = new QLabel("Report &Output");
    // The buddy makes the label's Alt+O shortcut move the focus to the edit line.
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
    // Taken last, when the layout holds its widgets and the size hint covers them.
    setFixedSize(sizeHint());
}

void CReportOptionsDialog::Browse()
{
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), output->text(), "Text files (*.txt)");
    if (chosen.isEmpty())
        return;
    // setText does not emit textEdited, so the limit has to be applied here too.
    output->setText(QString::fromStdString(LimitReportName(chosen.toStdString(), m_maxLength)));
}

ReportOptionsChoice CReportOptionsDialog::Choice() const
{
    ReportOptionsChoice c;
    c.fileName = output->text().toStdString();
    c.selectedOnly = selectedOnly->isEnabled() && selectedOnly->isChecked();
    // A box that was not offered stays unchecked and gives false.
    c.summariesOnly = summariesOnly->isChecked();
    return c;
}
