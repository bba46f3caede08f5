/*
 * Draws the rows of a CFileList as a flat table and turns clicks, keys and menu choices into
 * commands for it. The widget keeps no order of its own: a change goes to CFileList first, then
 * Refill() rebuilds the items from Rows(). An item's index therefore equals its row's index, which
 * is what SelectedRows() hands to the commands. Column widths are read in the constructor and
 * saved in the destructor.
 */
#include "tree/DirList.h"

#include "platform/SettingsStore.h"
#include "tree/DirTreeImages.h"
#include "tree/FileListCommandIds.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <QStyle>

#include <algorithm>
#include <ctime>
#include <set>

namespace {

constexpr int kColumns = static_cast<int>(FileListColumn::Count);
constexpr const char* kSection = "Position";

struct MenuItem {
    const char* text;
    int id;
};
constexpr MenuItem kSortItems[] = {
    {"By &Name", FileListCommand::ByName},   {"By &Size", FileListCommand::BySize},
    {"By &Date", FileListCommand::ByDate},   {"By &Group", FileListCommand::ByGroup},
    {"By &Owner", FileListCommand::ByOwner}, {"By &Comment", FileListCommand::ByComment},
    {"&Reverse", FileListCommand::Reverse},
};

// A date and time as wide as the locale writes them, for the Date column's first width.
CDirListItem WidestDateRow()
{
    CDirListItem row;
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so this is 28 December 2028, 22:58:58,
    // with two digits in each field after the year.
    t.tm_year = 2028 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 28;
    t.tm_hour = 22;
    t.tm_min = 58;
    t.tm_sec = 58;
    // -1 has mktime() work out daylight saving itself, so the hour stays 22 in local time.
    t.tm_isdst = -1;
    row.modified = static_cast<std::int64_t>(std::mktime(&t));
    return row;
}

}  // namespace

CDirList::CDirList(CFileList& list, CSettingsStore& settings, QWidget* parent)
    : QTreeWidget(parent), m_list(list), m_settings(settings), m_rowIcon(DirTreeIcon(DirTreeStrip(), kFileImage))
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
    // Otherwise Qt would widen the last column to fill the pane, and the destructor would save
    // that width.
    header()->setStretchLastSection(false);
    for (int c = 0; c < kColumns; ++c) {
        const FileListColumnInfo& info = ColumnInfo(c);
        if (info.rightAligned)
            headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // A width the operator left is kept as it was; the first one is never narrower than the
        // heading, nor than a date or the flags as this font draws them.
        const int saved = m_settings.GetInt(kSection, info.widthKey, -1);
        // -1 means nothing was saved, as a saved 0 counts and is kept. With nothing saved, a
        // default of 60 and a needed width of 85 give 85.
        setColumnWidth(c, saved >= 0 ? saved : std::max(info.defaultWidth, NeededWidth(c)));
    }
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_list.HeadingClicked(column);
        Refill();
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(FileListCommand::Properties); });
    Refill();
}

// The heading's own size is the least a column needs; Date and Flags are also measured with a
// sample text. A text 110 wide with a margin of 3 needs 110 + 6 + 8 = 124.
int CDirList::NeededWidth(int column) const
{
    int needed = header()->sectionSizeHint(column);
    std::string widest;
    if (column == static_cast<int>(FileListColumn::Date))
        widest = ColumnText(WidestDateRow(), column);
    else if (column == static_cast<int>(FileListColumn::Flags))
        widest = "rw/rw/rw";
    if (!widest.empty())
        needed = std::max(needed, fontMetrics().horizontalAdvance(QString::fromStdString(widest)) +
                                      2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8);
    return needed;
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
    // The indexes are taken while the items still match Rows(); the Refill() below restores that
    // match after the command.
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
    // selectedItems() promises no order, so rows picked as 5 and then 2 are returned as 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDirList::Refill()
{
    // Rows that stay keep their selection across a re-sort.
    std::set<std::int32_t> selected;
    // Remembered by file id, not by index, because a new order moves the rows. This must precede
    // clear(), which deletes the items.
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
    // An item can be selected only once it belongs to the widget, hence after addTopLevelItems().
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
        // The marks are right only for the moment of filling, so PopUp() fills a new menu each
        // time.
        action->setChecked(m_list.IsChecked(m.id));
    }
}

void CDirList::PopUp(const QPoint& global)
{
    QMenu menu(this);
    FillContextMenu(menu);
    // exec() returns once the menu is closed, so a menu on the stack lives long enough.
    menu.exec(global);
}

void CDirList::contextMenuEvent(QContextMenuEvent* event)
{
    // The keyboard gives no useful pointer position, so the menu opens near the pane's corner.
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
