#include "accounts/ListWindow.h"

#include "db/DbError.h"
#include "platform/Operator.h"
#include "platform/SettingsStore.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

void RestoreColumnWidths(QTreeWidget* list, const std::string& prefix)
{
    for (int i = 0; i < list->columnCount(); ++i)
        list->setColumnWidth(i, Settings().GetInt("Position", prefix + std::to_string(i), 80));
}

void SaveColumnWidths(const QTreeWidget* list, const std::string& prefix)
{
    for (int i = 0; i < list->columnCount(); ++i)
        Settings().WriteInt("Position", prefix + std::to_string(i), list->columnWidth(i));
}

void PopupContextMenu(QMenu* menu, QTreeWidget* list, const QContextMenuEvent& event)
{
    const QPoint at =
        event.reason() == QContextMenuEvent::Keyboard ? list->mapToGlobal(QPoint(5, 5)) : event.globalPos();
    menu->popup(at);
}

void SetUpAccountList(QWidget* window, QTreeWidget* list, const QStringList& headers, const std::string& widthsPrefix)
{
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    RestoreColumnWidths(list, widthsPrefix);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
}

std::int32_t SelectedAccountId(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? 0 : items.front()->data(0, kAccountIdRole).toInt();
}

bool HandleAccountListEvent(QObject* watched, QEvent* event, QTreeWidget* list, QMenu* menu,
                            const std::function<void()>& add, const std::function<void()>& remove)
{
    if (event->type() == QEvent::ContextMenu) {
        PopupContextMenu(menu, list, *static_cast<QContextMenuEvent*>(event));
        return true;
    }
    if (event->type() != QEvent::KeyPress || watched != list)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_Insert) {
        add();
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        remove();
        return true;
    }
    return false;
}
