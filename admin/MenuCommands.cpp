#include "admin/MenuCommands.h"

namespace {
using M = MenuId;
using B = BarId;
constexpr bool Check = true, Plain = false;
constexpr bool Built = true, NotYet = false;
constexpr bool Sep = true, NoSep = false;
}  // namespace

// Menu order follows the rows. Rows of menu None are shortcuts with no menu item.
const MenuCommand kMenuCommands[] = {
    {Command::Settings, M::System, "&Settings...", "System Settings", "", Plain, Built, NoSep, B::None},
    {Command::AutoRefresh, M::System, "&Auto Refresh...", "Settings for auto-file refresh", "", Plain, Built, NoSep,
     B::None},
    {Command::ClearLog, M::System, "Clear &Log", "Clear activity log", "", Plain, Built, NoSep, B::None},
    {Command::Broadcast, M::System, "&Broadcast...", "Broadcast a message to all connections", "", Plain, Built, Sep,
     B::Tools},
    {Command::Exit, M::System, "E&xit", "", "", Plain, Built, Sep, B::None},

    {Command::UserReport, M::Reports, "&Users...", "Produce a report of users.", "", Plain, Built, NoSep, B::None},
    {Command::FileReport, M::Reports, "&Files...", "Produce a report of files.", "", Plain, Built, NoSep, B::None},
    {Command::TreeReport, M::Reports, "&Directory Tree...", "Create a Directory Tree report", "", Plain, Built, NoSep,
     B::None},
    {Command::LogReport, M::Reports, "&Log...", "Create log report", "", Plain, Built, NoSep, B::None},

    {Command::Cut, M::Edit, "Cu&t\tCtrl+X", "Cut the selected directory", "Ctrl+X; Shift+Del", Plain, Built, NoSep,
     B::None},
    {Command::Copy, M::Edit, "&Copy\tCtrl+C", "Copy the selected directory", "Ctrl+C; Ctrl+Ins", Plain, Built, NoSep,
     B::None},
    {Command::Paste, M::Edit, "&Paste\tCtrl+V", "Move or link the cut or copied directory here", "Ctrl+V; Shift+Ins",
     Plain, Built, NoSep, B::None},
    {Command::Delete, M::Edit, "&Delete\tDel", "Delete the selection", "Del", Plain, Built, Sep, B::None},

    {Command::AddUser, M::Add, "&User...\tCtrl-U", "Add a new user", "Ctrl+U", Plain, Built, NoSep, B::Rebar},
    {Command::AddDomain, M::Add, "&Domain...\tCtrl-D", "Add a new domain.", "Ctrl+D", Plain, Built, NoSep, B::Rebar},
    {Command::AddGroup, M::Add, "&Group...\tCtrl-G", "Add a new group.", "Ctrl+G", Plain, Built, NoSep, B::Rebar},

    {Command::Properties, M::Domain, "&Properties...", "Edit the selected entry", "", Plain, Built, NoSep, B::None},
    {Command::RootProperties, M::Domain, "&Root Properties...", "Edit the selected user's root directory", "", Plain,
     Built, NoSep, B::None},
    {Command::AddDirectory, M::Domain, "&Add Directory...", "Add a directory below the selected one", "", Plain, Built,
     Sep, B::None},
    {Command::AddSharedDirectory, M::Domain, "Add &Shared Directory...", "Add a directory the selected group shares",
     "", Plain, Built, NoSep, B::None},
    {Command::Refresh, M::Domain, "&Refresh...", "Bring the selected directory in step with the disk", "", Plain, Built,
     Sep, B::None},
    {Command::BuildIndexes, M::Domain, "Create &Index...", "Write index.txt files for the selected directory", "",
     Plain, Built, NoSep, B::None},
    {Command::AddDescriptions, M::Domain, "Add &Descriptions...",
     "Gather titles and descriptions for the selected directory", "", Plain, Built, NoSep, B::None},

    {Command::ListProperties, M::File, "Properties...", "Edit the selected files", "", Plain, Built, NoSep, B::None},
    {Command::SetUser, M::File, "Set &User...", "Give the selected files another owner", "", Plain, Built, Sep,
     B::None},
    {Command::SetGroup, M::File, "Set &Group...", "Give the selected files another group", "", Plain, Built, NoSep,
     B::None},
    {Command::SetSecurity, M::File, "Set &Security...", "Change the permission bits of the selected files", "", Plain,
     Built, NoSep, B::None},
    {Command::ByName, M::File, "By &Name", "Sort the files by name", "", Check, Built, Sep, B::None},
    {Command::BySize, M::File, "By &Size", "Sort the files by size", "", Check, Built, NoSep, B::None},
    {Command::ByDate, M::File, "By &Date", "Sort the files by date", "", Check, Built, NoSep, B::None},
    {Command::ByGroup, M::File, "By &Group", "Sort the files by group", "", Check, Built, NoSep, B::None},
    {Command::ByOwner, M::File, "By &Owner", "Sort the files by owner", "", Check, Built, NoSep, B::None},
    {Command::ByComment, M::File, "By &Comment", "Sort the files by comment", "", Check, Built, NoSep, B::None},
    {Command::Reverse, M::File, "&Reverse", "Reverse the order of the files", "", Check, Built, Sep, B::None},

    {Command::Toolbar, M::View, "&Toolbar", "", "", Check, Built, NoSep, B::None},
    {Command::StatusBar, M::View, "&Status Bar", "", "", Check, Built, NoSep, B::None},
    // The two bars' own switches have no menu text of their own; these name the bars.
    {Command::ConnectionBar, M::View, "Co&nnection Toolbar", "Show or hide the connection toolbar", "", Check, Built,
     NoSep, B::None},
    {Command::DirectoryBar, M::View, "Directory Cont&rols", "Show or hide the directory controls toolbar", "", Check,
     Built, NoSep, B::None},
    {Command::Domains, M::View, "&Domains", "", "", Check, Built, Sep, B::Rebar},
    {Command::Users, M::View, "&Users", "", "", Check, Built, NoSep, B::Rebar},
    {Command::Groups, M::View, "&Groups", "", "", Check, Built, NoSep, B::Rebar},
    {Command::Connections, M::View, "&Connections", "", "", Check, Built, NoSep, B::Tools},
    {Command::Console, M::View, "C&onsole", "", "", Check, Built, NoSep, B::Tools},

    {Command::Kill, M::Connection, "&Kill", "Disconnected selected user", "", Plain, Built, NoSep, B::Tools},
    {Command::Spy, M::Connection, "&Spy", "Spy on a user's activities", "", Plain, Built, NoSep, B::Tools},
    {Command::Message, M::Connection, "&Message...", "Send a message to a user", "", Plain, Built, NoSep, B::Tools},

    {Command::ClearConsole, M::Console, "&Clear", "Clear the console window.", "", Plain, Built, NoSep, B::None},

    {Command::Cascade, M::Window, "&Cascade", "", "", Plain, Built, NoSep, B::None},
    {Command::Tile, M::Window, "&Tile", "", "", Plain, Built, NoSep, B::None},
    {Command::ArrangeIcons, M::Window, "&Arrange Icons", "", "", Plain, Built, NoSep, B::None},

    {Command::HelpTopics, M::Help, "&Help Topics", "List Help topics", "", Plain, Built, NoSep, B::None},
    {Command::About, M::Help, "&About Borvane...", "", "", Plain, Built, Sep, B::None},

    {Command::Help, M::None, "", "", "F1", Plain, Built, NoSep, B::None},
    {Command::ContextHelp, M::None, "", "", "Shift+F1", Plain, NotYet, NoSep, B::None},
    {Command::Undo, M::None, "", "", "Ctrl+Z; Alt+Backspace", Plain, NotYet, NoSep, B::None},
    {Command::NextPane, M::None, "", "", "F6", Plain, NotYet, NoSep, B::None},
    {Command::PreviousPane, M::None, "", "", "Shift+F6", Plain, NotYet, NoSep, B::None},
};
const std::size_t kMenuCommandCount = sizeof kMenuCommands / sizeof kMenuCommands[0];

const MenuPlacement kMoreMenuPlaces[] = {
    {MenuId::Domain, Command::AddGroup, "&Add Group...\tCtrl+G", true},
    {MenuId::Domain, Command::AddUser, "&Add User...\tCtrl+U", false},
    {MenuId::Users, Command::Properties, "&Properties...", false},
    {MenuId::Users, Command::RootProperties, "&Root Properties...", false},
    {MenuId::Groups, Command::Properties, "&Properties...", false},
};
const std::size_t kMoreMenuPlaceCount = sizeof kMoreMenuPlaces / sizeof kMoreMenuPlaces[0];

const ChildMenu kChildMenus[] = {
    {ChildKind::Directories, MenuId::Edit}, {ChildKind::Directories, MenuId::Domain},
    {ChildKind::Directories, MenuId::File}, {ChildKind::Users, MenuId::Edit},
    {ChildKind::Users, MenuId::Users},      {ChildKind::Groups, MenuId::Edit},
    {ChildKind::Groups, MenuId::Groups},    {ChildKind::Connections, MenuId::Connection},
    {ChildKind::Console, MenuId::Console},
};
const std::size_t kChildMenuCount = sizeof kChildMenus / sizeof kChildMenus[0];

bool IsChildMenu(MenuId menu)
{
    for (const ChildMenu& c : kChildMenus)
        if (c.menu == menu)
            return true;
    return false;
}

bool ChildBringsMenu(ChildKind child, MenuId menu)
{
    for (const ChildMenu& c : kChildMenus)
        if (c.child == child && c.menu == menu)
            return true;
    return false;
}

const MenuTitle kMenuTitles[] = {
    {MenuId::System, "&System"},   {MenuId::Reports, "&Reports"},
    {MenuId::Edit, "&Edit"},       {MenuId::Add, "&Add"},
    {MenuId::Domain, "&Domain"},   {MenuId::File, "&File"},
    {MenuId::Users, "&Users"},     {MenuId::Groups, "&Groups"},
    {MenuId::View, "&View"},       {MenuId::Connection, "&Connection"},
    {MenuId::Console, "&Console"}, {MenuId::Window, "&Window"},
    {MenuId::Help, "&Help"},
};
const std::size_t kMenuTitleCount = sizeof kMenuTitles / sizeof kMenuTitles[0];

const MenuCommand* FindMenuCommand(int id)
{
    for (const auto& c : kMenuCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::string ButtonText(const MenuCommand& command)
{
    std::string_view text = command.text.substr(0, command.text.find('\t'));
    if (text.size() >= 3 && text.substr(text.size() - 3) == "...")
        text.remove_suffix(3);
    // "&User..." in the Add menu is "Add User" on a button, apart from "Users".
    std::string out = command.menu == MenuId::Add ? "Add " : "";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "&&" stands for one ampersand; a lone one marks the mnemonic.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}
