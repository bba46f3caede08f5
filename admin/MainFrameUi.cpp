#include "admin/MainFrameUi.h"

#include "admin/CommandIcons.h"
#include "admin/StatusClock.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QByteArray>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
constexpr const char* kDockSection = "DockState";
constexpr const char* kDockLayoutKey = "Layout";
constexpr const char* kDockStatusKey = "StatusBar";
// Raised when the set of bars changes, so that an older layout is not applied.
constexpr int kDockVersion = 1;

QString Text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Commands listed here are handled by SetBarVisible and do not reach the frame's callback. A new
// one needs a case there and a mark in SyncBarChecks.
bool IsBarSwitch(int id)
{
    return id == Command::Toolbar || id == Command::StatusBar || id == Command::ConnectionBar ||
           id == Command::DirectoryBar;
}

bool IsArrangement(int id)
{
    return id == Command::Cascade || id == Command::Tile || id == Command::ArrangeIcons;
}

// Lines the minimised children up along the bottom of the area, left to right.
void ArrangeIconic(QMdiArea& area)
{
    const QRect room = area.viewport()->rect();
    int x = 0;
    // QRect::bottom() is the last row inside, so 1 is added to get the edge: in an area 200 high,
    // bottom() is 199 and y starts at 200. A child 30 high is then placed at 170 and touches the
    // edge.
    int y = room.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* child : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        // Starts a new row above the full one. With a width of 300 and children of 160 by 30, the
        // second would end at 320, so x returns to 0, y drops from 200 to 170 and the child goes
        // to (0, 140).
        if (x > 0 && x + size.width() > room.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        child->move(x, y - size.height());
        x += size.width();
    }
}
}  // namespace

CMainFrameUi::CMainFrameUi(QMainWindow& frame, std::function<void(int)> onCommand)
    : m_frame(frame), m_onCommand(std::move(onCommand)), m_owner(std::make_unique<QObject>())
{
    for (std::size_t i = 0; i < kMenuTitleCount; ++i)
        m_menus[kMenuTitles[i].menu] = frame.menuBar()->addMenu(Text(kMenuTitles[i].title));

    m_tools = frame.addToolBar("Tools");
    m_tools->setObjectName("Tools");
    // The second toolbar sits in a band of its own below the first.
    frame.addToolBarBreak();
    m_rebar = new QToolBar("Directory Controls", &frame);
    m_rebar->setObjectName("Rebar");
    m_rebar->setStyleSheet("QToolBar#Rebar { border: 1px solid palette(mid);"
                           " background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                           " stop:0 #e8eef6, stop:0.5 #c9d6e8, stop:1 #e8eef6); }");
    frame.addToolBar(Qt::TopToolBarArea, m_rebar);
    for (QToolBar* bar : {m_tools.data(), m_rebar.data()}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QObject::connect(bar, &QToolBar::visibilityChanged, m_owner.get(), [this] { SyncBarChecks(); });
    }

    MenuId lastOnBar[3] = {MenuId::None, MenuId::None, MenuId::None};
    for (std::size_t i = 0; i < kMenuCommandCount; ++i) {
        const MenuCommand& c = kMenuCommands[i];
        auto* action = new QAction(Text(c.text), m_owner.get());
        action->setStatusTip(Text(c.prompt));
        // An empty text would read as one empty sequence.
        if (!c.keys.empty())
            action->setShortcuts(QKeySequence::listFromString(Text(c.keys), QKeySequence::PortableText));
        action->setCheckable(c.checkable);
        action->setEnabled(c.available);
        action->setIconText(QString::fromStdString(ButtonText(c)));
        action->setIcon(CommandIcon(c.id));
        m_actions[c.id] = action;

        if (c.menu == MenuId::None) {
            frame.addAction(action);
        } else {
            QMenu* menu = m_menus[c.menu];
            if (c.separatorBefore)
                menu->addSeparator();
            menu->addAction(action);
        }
        if (c.bar != BarId::None) {
            QToolBar* bar = Bar(c.bar);
            MenuId& last = lastOnBar[static_cast<int>(c.bar)];
            if (last != MenuId::None && last != c.menu)
                bar->addSeparator();
            last = c.menu;
            bar->addAction(action);
        }
        const int id = c.id;
        QObject::connect(action, &QAction::triggered, m_owner.get(),
                         [this, id](bool checked) { OnTriggered(id, checked); });
        // A child's menu is hidden while another child is active; its keys still reach the frame,
        // which passes them to the active child.
        if (IsChildMenu(c.menu) && !c.keys.empty())
            frame.addAction(action);
    }
    for (std::size_t i = 0; i < kMoreMenuPlaceCount; ++i) {
        const MenuPlacement& p = kMoreMenuPlaces[i];
        const QAction* row = Action(p.id);
        auto* action = new QAction(Text(p.text), m_owner.get());
        action->setStatusTip(row->statusTip());
        action->setIcon(row->icon());
        action->setCheckable(row->isCheckable());
        action->setEnabled(row->isEnabled());
        m_places.emplace(p.id, action);
        QMenu* menu = m_menus[p.menu];
        if (p.separatorBefore)
            menu->addSeparator();
        menu->addAction(action);
        const int id = p.id;
        QObject::connect(action, &QAction::triggered, m_owner.get(),
                         [this, id](bool checked) { OnTriggered(id, checked); });
    }

    m_status = frame.statusBar();
    auto* ready = new QLabel("Ready", m_status);
    m_status->addWidget(ready, 1);
    m_locks = std::make_unique<CLockIndicators>(*m_status);
    m_clock = std::make_unique<CStatusClock>(*m_status);
    SyncBarChecks();
    ShowChildMenus(ChildKind::None);
}

CMainFrameUi::~CMainFrameUi() = default;

QAction* CMainFrameUi::Action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// An unknown number gives an empty list, so SetEnabled and SetChecked do nothing for it.
std::vector<QAction*> CMainFrameUi::Actions(int id) const
{
    std::vector<QAction*> all;
    if (QAction* a = Action(id))
        all.push_back(a);
    const auto [from, to] = m_places.equal_range(id);
    for (auto it = from; it != to; ++it)
        all.push_back(it->second);
    return all;
}

void CMainFrameUi::SetEnabled(int id, bool enabled)
{
    for (QAction* a : Actions(id))
        a->setEnabled(enabled);
}

void CMainFrameUi::SetChecked(int id, bool checked)
{
    for (QAction* a : Actions(id))
        a->setChecked(checked);
}

// Hides the menu's entry in the menu bar, not the actions in it, whose enabled state and keys stay
// as they are.
void CMainFrameUi::ShowChildMenus(ChildKind active)
{
    for (const auto& [id, menu] : m_menus)
        if (IsChildMenu(id))
            menu->menuAction()->setVisible(ChildBringsMenu(active, id));
}

QLabel* CMainFrameUi::ClockPane() const
{
    return m_clock->Pane();
}

QLabel* CMainFrameUi::LockPane(LockKey which) const
{
    return m_locks->Pane(which);
}

QMenu* CMainFrameUi::Menu(MenuId menu) const
{
    auto it = m_menus.find(menu);
    return it == m_menus.end() ? nullptr : it->second;
}

QToolBar* CMainFrameUi::Bar(BarId bar) const
{
    switch (bar) {
    case BarId::Tools: return m_tools;
    case BarId::Rebar: return m_rebar;
    case BarId::None: break;
    }
    return nullptr;
}

// Qt has already flipped a checkable action when this runs, so `checked` is the new state. For a
// closed Users window it is true; the mark is put back to false, and the frame sets it once the
// window is open. If opening fails, it stays off. setChecked does not emit `triggered`, so this
// cannot call itself.
void CMainFrameUi::OnTriggered(int id, bool checked)
{
    if (IsBarSwitch(id)) {
        SetBarVisible(id, checked);
        return;
    }
    if (IsArrangement(id)) {
        ArrangeChildren(id);
        return;
    }
    // The frame knows whether the child opened; the mark shows only what it sets.
    for (QAction* a : Actions(id))
        if (a->isCheckable())
            a->setChecked(!checked);
    if (m_onCommand)
        m_onCommand(id);
}

void CMainFrameUi::SetBarVisible(int id, bool visible)
{
    switch (id) {
    case Command::Toolbar:
        m_tools->setVisible(visible);
        m_rebar->setVisible(visible);
        break;
    case Command::ConnectionBar: m_tools->setVisible(visible); break;
    case Command::DirectoryBar: m_rebar->setVisible(visible); break;
    case Command::StatusBar: m_status->setVisible(visible); break;
    }
    SyncBarChecks();
}

// isHidden, not isVisible: the marks are right before the frame is first shown.
void CMainFrameUi::SyncBarChecks()
{
    // The constructor connects visibilityChanged before m_status is set, so a call can come while
    // one of these is still empty.
    if (!m_tools || !m_rebar || !m_status)
        return;
    const bool tools = !m_tools->isHidden();
    const bool rebar = !m_rebar->isHidden();
    SetChecked(Command::ConnectionBar, tools);
    SetChecked(Command::DirectoryBar, rebar);
    // The joint switch is marked when at least one bar shows. With Tools shown and Rebar hidden it
    // is on, so the next click hides both, and the one after that shows both.
    SetChecked(Command::Toolbar, tools || rebar);
    SetChecked(Command::StatusBar, !m_status->isHidden());
}

// The area is looked up as the frame's central widget on each call; when that is no QMdiArea,
// nothing is arranged.
void CMainFrameUi::ArrangeChildren(int id)
{
    auto* area = qobject_cast<QMdiArea*>(m_frame.centralWidget());
    if (!area)
        return;
    if (id == Command::Cascade)
        area->cascadeSubWindows();
    else if (id == Command::Tile)
        area->tileSubWindows();
    else
        ArrangeIconic(*area);
}

void CMainFrameUi::SaveDockState()
{
    // The saved state is binary, while the settings store takes text, hence Base64.
    // RestoreDockState has to undo the same encoding.
    const QByteArray layout = m_frame.saveState(kDockVersion).toBase64();
    Settings().WriteString(kDockSection, kDockLayoutKey, layout.toStdString());
    // QMainWindow's saved state covers toolbars and dock widgets but not the status bar, so that
    // has a value of its own.
    Settings().WriteInt(kDockSection, kDockStatusKey, m_status->isHidden() ? 0 : 1);
}

// With nothing stored, the toolbars stay as the constructor placed them and the status bar is
// shown. restoreState leaves the layout alone when the version differs from kDockVersion. The
// marks are synchronised at the end, since either step can change what is visible.
void CMainFrameUi::RestoreDockState()
{
    const std::string layout = Settings().GetString(kDockSection, kDockLayoutKey, "");
    if (!layout.empty())
        m_frame.restoreState(QByteArray::fromBase64(QByteArray::fromStdString(layout)), kDockVersion);
    m_status->setVisible(Settings().GetInt(kDockSection, kDockStatusKey, 1) != 0);
    SyncBarChecks();
}
