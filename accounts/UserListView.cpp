/*
 * Shows the accounts in a tree list and runs the account commands on the selected one. m_rows
 * holds the data and the list the items, and both stay in the same order: row i is top-level item
 * i, which RefreshLastOn relies on. Sorting therefore reorders m_rows and refills the list, and
 * adding or deleting changes both. Database work goes through RunCommand. The operator and the
 * sheet in the seams are not owned and must outlive the window.
 */
#include "accounts/UserListView.h"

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

constexpr const char* kWidths = "UserInfo";
constexpr int kLastOnReadMs = 300;     // how often Last On is read after a login
constexpr int kLastOnFollowMs = 3000;  // and for how long after the latest one

// The item must already be in a tree, because the widths are adjusted through item->treeWidget().
void Show(QTreeWidgetItem* item, const UserRow& r)
{
    item->setData(0, kAccountIdRole, r.id);
    item->setText(UserColName, QString::fromStdString(r.login));
    item->setText(UserColDomain, QString::fromStdString(r.domain));
    item->setText(UserColLastOn, QString::fromStdString(FormatLastOn(r.lastOn)));
    for (int c = 0; c < UserColCount; ++c)
        WidenColumnToText(item->treeWidget(), item, c);
}

}  // namespace

CUserListView::CUserListView(UserAdminSeams seams, QWidget* parent)
    : QWidget(parent), m_seams(std::move(seams)), m_list(new QTreeWidget(this)), m_menu(new QMenu(this))
{
    setWindowTitle("Users");
    SetUpAccountList(this, m_list, {"Name", "Domain", "Last On"}, kWidths);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &CUserListView::SortBy);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { Properties(); });
    m_menu->addAction("&Properties...", this, &CUserListView::Properties);
    m_menu->addAction("&Root Properties...", this, &CUserListView::RootProperties);
    m_menu->addAction("&Delete", this, &CUserListView::Delete);
    // Both are watched: key presses go to the list itself, mouse and context menu events to its
    // viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_lastOnTimer.setSingleShot(true);
    m_lastOnTimer.setInterval(kLastOnReadMs);
    // The single shot is started again until 3000 ms have passed since the latest login, about ten
    // reads at 300 ms.
    connect(&m_lastOnTimer, &QTimer::timeout, this, [this] {
        RefreshLastOn();
        if (m_sinceLogin.elapsed() < kLastOnFollowMs)
            m_lastOnTimer.start();
    });
    RunCommand(m_seams.op, [this] {
        m_rows = LoadUserRows();
        Fill();
    });
}

void CUserListView::Fill()
{
    // Read before clear(), which deletes the items and the selection with them.
    const std::int32_t selected = SelectedUser();
    m_list->clear();
    for (const UserRow& r : m_rows) {
        auto* item = new QTreeWidgetItem(m_list);
        Show(item, r);
        if (r.id == selected && selected != 0)
            m_list->setCurrentItem(item);
    }
    WidenColumnsToTexts(m_list);
}

void CUserListView::SortBy(int column)
{
    m_sort.Click(column);
    SortUserRows(m_rows, m_sort);
    Fill();
}

void CUserListView::AppendUser(std::int32_t userId)
{
    RunCommand(m_seams.op, [&] {
        // Zero or one row: an account already deleted adds nothing.
        for (const UserRow& r : LoadUserRow(userId)) {
            m_rows.push_back(r);
            Show(new QTreeWidgetItem(m_list), r);
        }
    });
}

void CUserListView::LoginNoticed()
{
    m_sinceLogin.start();
    // A running timer is left alone: logins 200 ms apart would otherwise keep putting off the 300
    // ms read while they lasted.
    if (!m_lastOnTimer.isActive())
        m_lastOnTimer.start();
}

void CUserListView::RefreshLastOn()
{
    // Rows keep their places; only the times change.
    RunCommand(m_seams.op, [this] {
        // Matched by ID, as the fresh rows need not be in the shown order. Accounts not yet in the
        // list are skipped here.
        for (const UserRow& fresh : LoadUserRows()) {
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                if (m_rows[i].id != fresh.id || m_rows[i].lastOn == fresh.lastOn)
                    continue;
                m_rows[i].lastOn = fresh.lastOn;
                if (QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(i))) {
                    item->setText(UserColLastOn, QString::fromStdString(FormatLastOn(fresh.lastOn)));
                    WidenColumnToText(m_list, item, UserColLastOn);
                }
            }
        }
    });
}

std::int32_t CUserListView::SelectedUser() const
{
    return SelectedAccountId(m_list);
}

void CUserListView::Properties()
{
    const std::int32_t id = SelectedUser();
    if (id == 0)
        return;
    RunCommand(m_seams.op, [&] {
        const std::optional<std::string> login = EditUser(id, m_seams);
        if (!login)
            return;
        // Kept in step with the item, so a later sort or refill shows the new login. The row is
        // not moved, even when sorted by name.
        auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const UserRow& r) { return r.id == id; });
        if (row != m_rows.end())
            row->login = *login;
        QTreeWidgetItem* item = m_list->selectedItems().front();
        item->setText(UserColName, QString::fromStdString(*login));
        WidenColumnToText(m_list, item, UserColName);
    });
}

void CUserListView::RootProperties()
{
    const std::int32_t id = SelectedUser();
    if (id != 0)
        RunCommand(m_seams.op, [&] { EditUserRoot(id, m_seams); });
}

void CUserListView::Delete()
{
    const std::int32_t id = SelectedUser();
    if (id == 0)
        return;
    RunCommand(m_seams.op, [&] {
        if (!DeleteUser(m_seams.op, id))
            return;
        // Row and item go together; otherwise later rows would no longer match their items'
        // positions. Deleting the item also takes it out of the tree.
        std::erase_if(m_rows, [&](const UserRow& r) { return r.id == id; });
        delete m_list->selectedItems().front();
    });
}

void CUserListView::Add()
{
    // The new row arrives through the seams' notice, as it does for an add from elsewhere.
    RunCommand(m_seams.op, [&] { AddUser(0, 0, m_seams); });
}

bool CUserListView::eventFilter(QObject* watched, QEvent* event)
{
    return HandleAccountListEvent(
               watched, event, m_list, m_menu, [this] { Add(); }, [this] { Delete(); }) ||
           QWidget::eventFilter(watched, event);
}

CUserListView::~CUserListView()
{
    // The list still exists here: QWidget deletes its children after this body has run.
    SaveColumnWidths(m_list, kWidths);
}
