/*
 * Builds the controls shared by the refresh dialogs and fills them from plain values. The
 * constructor only creates the widgets; a derived dialog then makes its layout, adds its own row
 * and calls AddChoices to place the rest. ShowSwitches sets the switches and ownership, while the
 * templates in the header also handle the security boxes.
 */
#include "upkeep/RefreshChoicesDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

CRefreshChoicesDialog::CRefreshChoicesDialog(const char* title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    // Created without a parent: these widgets become the dialog's, and are deleted with it, only
    // once AddChoices has put them in its layout.
    m_purge = new QCheckBox("&Purge Missing Files");
    m_purge->setObjectName("Purge");
    m_addNew = new QCheckBox("Add &New Files");
    m_addNew->setObjectName("AddNew");
    m_system = new QCheckBox("S&ystem Files");
    m_system->setObjectName("System");
    m_hidden = new QCheckBox("&Hidden Files");
    m_hidden->setObjectName("Hidden");
    m_ownership = new CNewFileOwnershipBox;
    m_ownership->setObjectName("Ownership");
    m_security = new CNewFileSecurityBox;
    m_security->setObjectName("Security");
}

void CRefreshChoicesDialog::AddChoices(QVBoxLayout* layout)
{
    auto* include = new QGroupBox("Include");
    auto* includeLayout = new QVBoxLayout(include);
    includeLayout->addWidget(m_system);
    includeLayout->addWidget(m_hidden);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced. Its order is the order on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{m_purge, m_addNew, include, m_ownership, m_security, buttons})
        layout->addWidget(w);
}

void CRefreshChoicesDialog::ShowSwitches(bool purgeMissing, bool addFiles, bool includeSystem, bool includeHidden,
                                         bool directoryOwner)
{
    m_purge->setChecked(purgeMissing);
    m_addNew->setChecked(addFiles);
    m_system->setChecked(includeSystem);
    m_hidden->setChecked(includeHidden);
    m_ownership->SetDirectoryOwner(directoryOwner);
}
