#pragma once
// What the account list windows share: column widths kept in the settings, the context menu
// at the pointer or near the corner, and commands that report database errors.

#include <functional>
#include <string>

#include <QStringList>

#include <cstdint>

class QContextMenuEvent;
class QEvent;
class QObject;
class QMenu;
class QTreeWidget;
class QWidget;

constexpr int kAccountIdRole = Qt::UserRole;  // the row's record ID

// Sets up a window's one-row-at-a-time list with sortable headers, filling the window, with the
// widths kept under `widthsPrefix`; the caller watches the list for its menu and commands.
void SetUpAccountList(QWidget* window, QTreeWidget* list, const QStringList& headers, const std::string& widthsPrefix);
// The selected row's record ID; 0 when none.
std::int32_t SelectedAccountId(const QTreeWidget* list);

// Widths under "Position" as <prefix>0, <prefix>1 ... (80 when missing).
void RestoreColumnWidths(QTreeWidget* list, const std::string& prefix);
void SaveColumnWidths(const QTreeWidget* list, const std::string& prefix);

// From the keyboard the menu opens 5 pixels into the list's top left corner.
void PopupContextMenu(QMenu* menu, QTreeWidget* list, const QContextMenuEvent& event);

// The list's own events: the context menu, and the unmodified Insert and Delete keys, which
// add and delete. True when the event was taken.
bool HandleAccountListEvent(QObject* watched, QEvent* event, QTreeWidget* list, QMenu* menu,
                            const std::function<void()>& add, const std::function<void()>& remove);
