/*
 * Shows the options window of one report and hands back what was chosen. The constructor builds
 * the widgets from the request, and Choice reads them back, so it needs the window still alive
 * after it closes. The name limit is applied in two places, once for typing and once for the
 * browse button, both through LimitReportName.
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
    m_output = new QLineEdit(QString::fromStdString(r.defaultName));
    m_output->setObjectName("output");
    // The limit is the name's, as typed; the folder in front of it is kept whole.
    connect(m_output, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString limited = QString::fromStdString(LimitReportName(text.toStdString(), m_maxLength));
        if (limited == text)
            return;
        // Read before setText, which moves the cursor to the end. With a limit of 50, a 51st
        // letter typed last leaves the cursor at 51, and the minimum brings it back to 50.
        const int cursor = std::min(m_output->cursorPosition(), static_cast<int>(limited.size()));
        // setText does not emit textEdited, so this handler does not call itself.
        m_output->setText(limited);
        m_output->setCursorPosition(cursor);
    });
    // Wide enough for the longest name the report takes, within reason.
    m_output->setMinimumWidth(m_output->fontMetrics().averageCharWidth() * 40);
    auto* label = new QLabel("Report &Output");
    // The buddy makes the label's Alt+O shortcut move the focus to the name field.
    label->setBuddy(m_output);
    m_browse = new QPushButton("...");
    m_browse->setObjectName("browse");
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance("...") + 24);
    m_selectedOnly = new QCheckBox(QString::fromStdString(r.selectionText));
    m_selectedOnly->setObjectName("selectedOnly");
    m_selectedOnly->setChecked(false);
    m_selectedOnly->setEnabled(r.selectionEnabled);
    // A child even when not offered: hidden, outside the layout, and deleted with the window.
    m_summariesOnly = new QCheckBox("&Directory Summaries Only", this);
    m_summariesOnly->setObjectName("summariesOnly");
    m_summariesOnly->setVisible(r.offerSummaries);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &CReportOptionsDialog::Browse);

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(m_output, 1, 0);
    grid->addWidget(m_browse, 1, 1);
    auto* layout = new QVBoxLayout(this);
    // The outer layout takes ownership of the grid, which was made without a parent.
    layout->addLayout(grid);
    layout->addWidget(m_selectedOnly);
    if (r.offerSummaries)
        layout->addWidget(m_summariesOnly);
    layout->addStretch();
    layout->addWidget(buttons);
    // Comes last because sizeHint depends on what the layout holds by now.
    setFixedSize(sizeHint());
}

void CReportOptionsDialog::Browse()
{
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), m_output->text(), "Text files (*.txt)");
    // An empty result means the file window was cancelled; the name already entered stays.
    if (chosen.isEmpty())
        return;
    // The limit must be applied here as well, since setText does not reach the textEdited handler.
    m_output->setText(QString::fromStdString(LimitReportName(chosen.toStdString(), m_maxLength)));
}

ReportOptionsChoice CReportOptionsDialog::Choice() const
{
    ReportOptionsChoice c;
    c.fileName = m_output->text().toStdString();
    c.selectedOnly = m_selectedOnly->isEnabled() && m_selectedOnly->isChecked();
    // The box starts unchecked, so a report that does not offer summaries gives false.
    c.summariesOnly = m_summariesOnly->isChecked();
    return c;
}
