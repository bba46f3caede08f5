#include "tree/PickDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

CPickDialog::CPickDialog(const QString& title, PickColumn first, PickColumn second, const std::vector<ChooserRow>& rows,
                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setSortingEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({first.title, second.title});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, first.width);
    m_list->setColumnWidth(1, second.width);
    for (const ChooserRow& row : rows) {
        m_list->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(row.name), QString::fromStdString(row.detail)}));
        m_ids.push_back(row.id);
    }
    layout->addWidget(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
}

std::int32_t CPickDialog::SelectedId() const
{
    // With rows 2 and 4 selected this returns m_ids[2]; the order of clicking does not matter.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            return m_ids[static_cast<std::size_t>(i)];
    return 0;
}
