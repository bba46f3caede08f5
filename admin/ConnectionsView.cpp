#include "admin/ConnectionsView.h"

#include "accounts/ColumnFit.h"
#include "platform/QtText.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Col { Domain, Name, When, Downloads, Uploads, Activity, Count, Instance = Count };

struct ColumnSpec {
    const char* caption;
    int width;
};
const ColumnSpec kColumns[Count] = {
    {"Domain", 80}, {"Name", 80}, {"When", 90}, {"Downloads", 50}, {"Uploads", 50}, {"Activity", 50},
};

constexpr int kThreadRole = Qt::UserRole;

// Activity leaves the switch and is returned at the end, so the function has a result on every
// path.
Col ColumnOf(CConnectionList::Column column)
{
    switch (column) {
    case CConnectionList::Column::Name: return Name;
    case CConnectionList::Column::Downloads: return Downloads;
    case CConnectionList::Column::Uploads: return Uploads;
    case CConnectionList::Column::Activity: break;
    }
    return Activity;
}

}  // namespace

CConnections::CConnections(const CConnectionList& list, QMenu* contextMenu, QWidget* parent, std::string ownInstance)
    : QWidget(parent), m_list(new QTreeWidget(this)), m_contextMenu(contextMenu), m_ownInstance(std::move(ownInstance))
{
    const int columns = m_ownInstance.empty() ? Count : Count + 1;
    setWindowTitle("Connections");
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnCount(columns);
    QStringList captions;
    for (const auto& c : kColumns)
        captions << c.caption;
    if (columns > Count)
        captions << "Instance";
    m_list->setHeaderLabels(captions);
    for (int i = 0; i < columns; ++i) {
        m_list->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setColumnWidth(i, i < Count ? kColumns[i].width : 80);
    }
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    for (const ConnectionEntry& e : list.Entries())
        AppendRow(e);
    for (const ConnectionEntry& e : list.RemoteEntries())
        AppendRow(e);
    // The widths above are where the columns start; a caption or text that needs more gets it.
    WidenColumnsToTexts(m_list);
}

void CConnections::AppendRow(const ConnectionEntry& e)
{
    auto* row = new QTreeWidgetItem(m_list);
    m_rows[e.thread] = row;
    row->setData(0, kThreadRole, QVariant::fromValue<quint32>(e.thread));
    row->setText(Domain, ToQString(e.domain));
    row->setText(Name, ToQString(e.userName));
    row->setText(When, ToQString(e.when));
    // Another instance's counts and activity stay there.
    const bool remote = !e.instance.empty();
    row->setText(Downloads, remote ? QString() : QString::number(e.downloads));
    row->setText(Uploads, remote ? QString() : QString::number(e.uploads));
    row->setText(Activity, ToQString(e.activity));
    if (!m_ownInstance.empty())
        row->setText(Instance, ToQString(remote ? e.instance : m_ownInstance));
    for (int c = 0; c < m_list->columnCount(); ++c)
        WidenColumnToText(m_list, row, c);
}

void CConnections::UpdateRow(const ConnectionEntry& e, CConnectionList::Column column)
{
    QTreeWidgetItem* row = Row(e.thread);
    if (!row)
        return;
    switch (column) {
    case CConnectionList::Column::Name: row->setText(Name, ToQString(e.userName)); break;
    case CConnectionList::Column::Downloads: row->setText(Downloads, QString::number(e.downloads)); break;
    case CConnectionList::Column::Uploads: row->setText(Uploads, QString::number(e.uploads)); break;
    case CConnectionList::Column::Activity: row->setText(Activity, ToQString(e.activity)); break;
    }
    WidenColumnToText(m_list, row, ColumnOf(column));
}

void CConnections::RemoveRow(Handle thread)
{
    // Deleting an item also takes it out of the tree, and deleting null does nothing, so an
    // unknown thread is harmless. The map entry must go second, because Row finds the item through
    // it.
    delete Row(thread);
    m_rows.erase(thread);
}

std::vector<Handle> CConnections::SelectedThreads() const
{
    // Single selection means this holds one handle at most, and none when no row is selected.
    std::vector<Handle> out;
    for (QTreeWidgetItem* row : m_list->selectedItems())
        out.push_back(row->data(0, kThreadRole).value<quint32>());
    return out;
}

QTreeWidgetItem* CConnections::Row(Handle thread) const
{
    auto it = m_rows.find(thread);
    return it == m_rows.end() ? nullptr : it->second;
}

bool CConnections::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && m_contextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        // From the keyboard the menu opens near the window's corner, not where the pointer happens to be.
        const QPoint at =
            e->reason() == QContextMenuEvent::Keyboard ? m_list->mapToGlobal(QPoint(5, 5)) : e->globalPos();
        m_contextMenu->popup(at);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
