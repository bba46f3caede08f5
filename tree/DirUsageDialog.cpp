/*
 * Lists the links it is given, one row each with name and login, and asks whether to delete them.
 * The dialog deletes nothing itself: the answer is its result code, accepted for OK and rejected
 * for Cancel.
 */
#include "tree/DirUsageDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

CDirUsageDialog::CDirUsageDialog(const std::vector<LinkInUse>& links, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Directories in Use");
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* text = new QLabel("The following directory or directories are in use in the directory selected for "
                            "deletion.  Delete the links?");
    text->setWordWrap(true);
    outer->addWidget(text);
    // Made without a parent; adding it to the layout makes the dialog its owner, which frees it.
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Name", "User"});
    m_list->header()->setStretchLastSection(false);  // both columns keep their 100 pixels
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 100);
    for (const LinkInUse& link : links)
        m_list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(link.name), QString::fromStdString(link.login)}));
    outer->addWidget(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(m_buttons);
}
