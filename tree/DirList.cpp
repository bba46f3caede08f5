#include "tree/DirList.h"

#include "platform/SettingsStore.h"
#include "tree/DirTreeImages.h"
#include "tree/FileListCommandIds.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <set>

namespace {

constexpr int kColumns = static_cast<int>(FileListColumn::Count);
constexpr const char* kSection = "Position";

struct MenuItem {
    const char* text;
    int id;
};
constexpr MenuItem kSortItems[] = {
    {"By &Name", FileListCommand::ByName},       {"By &Size", FileListCommand::BySize},
    {"By &Date", FileListCommand::ByDate},       {"By &Group", FileListCommand::ByGroup},
    {"By &Owner", FileListCommand::ByOwner},     {"By &Comment", FileListCommand::ByComment},
    {"&Reverse", FileListCommand::Reverse},
};

}  // namespace

CDirList::CDirList(CFileList& list, CSettingsStore& settings, QWidget* parent)
    : QTreeWidget(parent), m_list(list), m_settings(settings), m_rowIcon(DirTreeIcons(DirTreeStrip())[kFileImage])
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSortingEnabled(false);  // the rows come sorted from CFileList
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnCount(kColumns);
    QStringList headings;
    for (int c = 0; c < kColumns; ++c)
        headings << ColumnInfo(c).heading;
    setHeaderLabels(headings);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    for (int c = 0; c < kColumns; ++c) {
        const FileListColumnInfo& info = ColumnInfo(c);
        setColumnWidth(c, m_settings.GetInt(kSection, info.widthKey, info.defaultWidth));
        if (info.rightAligned)
            headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_list.HeadingClicked(column);
        Refill();
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(FileListCommand::Properties); });
    Refill();
}

CDirList::~CDirList()
{
    for (int c = 0; c < kColumns; ++c)
        m_settings.WriteInt(kSection, ColumnInfo(c).widthKey, columnWidth(c));
}

void CDirList::ShowDirectory(std::int32_t directoryId)
{
    m_list.ShowDirectory(directoryId);
    Refill();
}

bool CDirList::OnCommand(int id)
{
    const bool handled = m_list.OnCommand(id, SelectedRows());
    if (handled)
        Refill();
    return handled;
}

std::vector<int> CDirList::SelectedRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows.push_back(indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDirList::Refill()
{
    // Rows that stay keep their selection across a re-sort.
    std::set<std::int32_t> selected;
    for (QTreeWidgetItem* item : selectedItems())
        selected.insert(item->data(0, Qt::UserRole).toInt());
    clear();
    // Built apart and added at once: one insertion for the view, however many rows.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(m_list.Rows().size()));
    for (const CDirListItem& row : m_list.Rows()) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < kColumns; ++c) {
            item->setText(c, QString::fromStdString(ColumnText(row, c)));
            if (ColumnInfo(c).rightAligned)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setIcon(0, m_rowIcon);
        item->setData(0, Qt::UserRole, row.id);
        items.push_back(item);
    }
    addTopLevelItems(items);
    if (!selected.empty())
        for (QTreeWidgetItem* item : items)
            if (selected.count(item->data(0, Qt::UserRole).toInt()) != 0)
                item->setSelected(true);
}

void CDirList::FillContextMenu(QMenu& menu)
{
    menu.addAction("&Properties", this, [this] { OnCommand(FileListCommand::Properties); });
    menu.addAction("&Delete", this, [this] { OnCommand(FileListCommand::Delete); });
    QMenu* sort = menu.addMenu("Sort");
    for (const MenuItem& m : kSortItems) {
        QAction* action = sort->addAction(m.text, this, [this, id = m.id] { OnCommand(id); });
        action->setCheckable(true);
        action->setChecked(m_list.IsChecked(m.id));
    }
}

void CDirList::PopUp(const QPoint& global)
{
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(global);
}

void CDirList::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        PopUp(mapToGlobal(QPoint(5, 5)));
    else
        PopUp(event->globalPos());
}

void CDirList::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_F10 && shift) {
        PopUp(mapToGlobal(QPoint(5, 5)));
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnCommand(FileListCommand::Properties);
    } else if (event->key() == Qt::Key_Delete) {
        OnCommand(FileListCommand::Delete);
    } else {
        QTreeWidget::keyPressEvent(event);
    }
}
