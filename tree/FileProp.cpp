#include "tree/FileProp.h"

#include "tree/FilePages.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CFileProp::CFileProp(IOperator& op, const EntrySheetValues& values, QWidget* parent) : QDialog(parent), m_values(values)
{
    setWindowTitle(values.name.empty() ? QString("Root (/)") : QString::fromStdString(values.name));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget;
    m_general = new CFileGeneral(values);
    m_security = new CFileSecurity(op, values);
    m_description = new CFileDescription(values);
    for (QWidget* page :
         {static_cast<QWidget*>(m_general), static_cast<QWidget*>(m_security), static_cast<QWidget*>(m_description)})
        m_pages->addTab(page, page->windowTitle());
    layout->addWidget(m_pages);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
}

EntrySheetValues CFileProp::Values() const
{
    // Starting from the values given to the constructor keeps whatever the pages do not write.
    EntrySheetValues values = m_values;
    m_general->CopyTo(values);
    m_security->CopyTo(values);
    m_description->CopyTo(values);
    return values;
}
