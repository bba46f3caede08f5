/*
 * Builds a modal tabbed dialog from one set of domain values and reads the edited values back.
 * Values() starts from the stored copy and lets three pages write over it in turn, so what they
 * leave alone passes through unchanged. The Blocking page's rules are read back only when that
 * page counts as shown.
 */
#include "tree/DomainSheet.h"

#include "tree/DomainBlock.h"
#include "tree/DomainPages.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CDomainSheet::CDomainSheet(IOperator& op, const DomainSheetValues& values, QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setWindowTitle(QString::fromStdString(values.name));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget;
    m_general = new CDomainSet(values);
    m_motd = new CMOTDPage(values);
    m_textIndex = new CTextIndex(values);
    m_blocking = new CDomainBlock(op);
    m_blocking->SetRules(values.rules);
    for (QWidget* page : {static_cast<QWidget*>(m_general), static_cast<QWidget*>(m_motd),
                          static_cast<QWidget*>(m_textIndex), static_cast<QWidget*>(m_blocking)})
        m_pages->addTab(page, page->windowTitle());
    // A sheet shown again after a refusal keeps the rules the operator had edited.
    m_blockingShown = values.rulesShown;
    // Opening the Blocking tab once sets the flag for the life of the dialog; moving to another
    // tab does not clear it.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == m_blocking)
            m_blockingShown = true;
    });
    layout->addWidget(m_pages);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
}

DomainSheetValues CDomainSheet::Values() const
{
    DomainSheetValues values = m_values;
    m_general->CopyTo(values);
    m_motd->CopyTo(values);
    m_textIndex->CopyTo(values);
    values.rulesShown = m_blockingShown;
    // While the page has not been opened, `rules` stays exactly as the caller passed it in.
    if (m_blockingShown)
        values.rules = m_blocking->Rules();
    return values;
}
