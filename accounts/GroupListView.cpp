#include "accounts/GroupListView.h"

#include "accounts/ColumnFit.h"
#include "accounts/ListWindow.h"
#include "db/OperatorCommand.h"
#include "platform/Operator.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kWidths = "GroupInfo";

void Show(QTreeWidgetItem* item, const GroupRow& r)
{
    item->setData(0, kAccountIdRole, r.id);
    item->setText(GroupColName, QString::fromStdString(r.name));
    item->setText(GroupColDomain, QString::fromStdString(r.domain));
    item->setText(GroupColComment, QString::fromStdString(r.comment));
    for (int c = 0; c < GroupColCount; ++c)
        WidenColumnToText(item->treeWidget(), item, c);
}

}  // namespace

CGroupListView::CGroupListView(GroupAdminSeams seams, QWidget* parent)
    : QWidget(parent), m_seams(std::move(seams)), m_list(new QTreeWidget(this)), m_menu(new QMenu(this))
{
    setWindowTitle("Groups");
    SetUpAccountList(this, m_list, {"Name", "Domain", "Comment"}, kWidths);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &CGroupListView::SortBy);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { Properties(); });
    m_menu->addAction("&Properties...", this, &CGroupListView::Properties);
    m_menu->addAction("&Delete", this, &CGroupListView::Delete);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    RunCommand(m_seams.op, [this] {
        m_rows = LoadGroupRows();
        Fill();
    });
}

void CGroupListView::Fill()
{
    const std::int32_t selected = SelectedGroup();
    m_list->clear();
    for (const GroupRow& r : m_rows) {
        auto* item = new QTreeWidgetItem(m_list);
        Show(item, r);
        if (r.id == selected && selected != 0)
            m_list->setCurrentItem(item);
    }
    WidenColumnsToTexts(m_list);
}

void CGroupListView::SortBy(int column)
{
    m_sort.Click(column);
    SortGroupRows(m_rows, m_sort);
    Fill();
}

void CGroupListView::AppendGroup(std::int32_t groupId)
{
    RunCommand(m_seams.op, [&] {
        for (const GroupRow& r : LoadGroupRow(groupId)) {
            m_rows.push_back(r);
            Show(new QTreeWidgetItem(m_list), r);
        }
    });
}

std::int32_t CGroupListView::SelectedGroup() const
{
    return SelectedAccountId(m_list);
}

void CGroupListView::Properties()
{
    const std::int32_t id = SelectedGroup();
    if (id == 0)
        return;
    RunCommand(m_seams.op, [&] {
        const std::optional<GroupSheetValues> stored = EditGroup(id, m_seams);
        if (!stored)
            return;
        auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const GroupRow& r) { return r.id == id; });
        if (row != m_rows.end()) {
            row->name = stored->name;
            row->comment = stored->comment;
        }
        QTreeWidgetItem* item = m_list->selectedItems().front();
        item->setText(GroupColName, QString::fromStdString(stored->name));
        item->setText(GroupColComment, QString::fromStdString(stored->comment));
        WidenColumnToText(m_list, item, GroupColName);
        WidenColumnToText(m_list, item, GroupColComment);
    });
}

void CGroupListView::Delete()
{
    const std::int32_t id = SelectedGroup();
    if (id == 0)
        return;
    RunCommand(m_seams.op, [&] {
        if (!DeleteGroup(m_seams.op, id))
            return;
        std::erase_if(m_rows, [&](const GroupRow& r) { return r.id == id; });
        delete m_list->selectedItems().front();
    });
}

void CGroupListView::Add()
{
    // The new row arrives through the seams' notice, as it does for an add from elsewhere.
    RunCommand(m_seams.op, [&] { AddGroup(0, m_seams); });
}

bool CGroupListView::eventFilter(QObject* watched, QEvent* event)
{
    return HandleAccountListEvent(
               watched, event, m_list, m_menu, [this] { Add(); }, [this] { Delete(); }) ||
           QWidget::eventFilter(watched, event);
}

CGroupListView::~CGroupListView()
{
    SaveColumnWidths(m_list, kWidths);
}
