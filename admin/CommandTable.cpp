#include "admin/CommandTable.h"

namespace {
using M = MenuId;
using B = BarId;
// Names for the three true or false columns of a row, so that it can be read without counting.
// They are all plain bool, and the compiler accepts them in any order: the check column comes
// first, then built, then separator.
constexpr bool Check = true, Plain = false;
constexpr bool Built = true, NotYet = false;
constexpr bool Sep = true, NoSep = false;
}  // namespace

// Menu order follows the rows. Rows of menu None are shortcuts acting on the
// directory tree and its panes, which arrive with that window.
const MenuCommand kMenuCommands[] = {
    {Command::Settings, M::System, "&Settings...", "System Settings", "", Plain, Built, NoSep, B::None},
    {Command::AutoRefresh, M::System, "&Auto Refresh...", "Settings for auto-file refresh", "", Plain, Built, NoSep, B::None},
    {Command::ClearLog, M::System, "Clear &Log", "Clear activity log", "", Plain, Built, NoSep, B::None},
    {Command::Broadcast, M::System, "&Broadcast...", "Broadcast a message to all connections", "", Plain, Built, Sep, B::Tools},
    {Command::Exit, M::System, "E&xit", "", "", Plain, Built, Sep, B::None},

    {Command::UserReport, M::Reports, "&Users...", "Produce a report of users.", "", Plain, Built, NoSep, B::None},
    {Command::FileReport, M::Reports, "&Files...", "Produce a report of files.", "", Plain, Built, NoSep, B::None},
    {Command::TreeReport, M::Reports, "&Directory Tree...", "Create a Directory Tree report", "", Plain, Built, NoSep, B::None},
    {Command::LogReport, M::Reports, "&Log...", "Create log report", "", Plain, Built, NoSep, B::None},

    {Command::AddUser, M::Add, "&User...\tCtrl-U", "Add a new user", "Ctrl+U", Plain, Built, NoSep, B::Rebar},
    {Command::AddDomain, M::Add, "&Domain...\tCtrl-D", "Add a new domain.", "Ctrl+D", Plain, NotYet, NoSep, B::Rebar},
    {Command::AddGroup, M::Add, "&Group...\tCtrl-G", "Add a new group.", "Ctrl+G", Plain, Built, NoSep, B::Rebar},

    {Command::Toolbar, M::View, "&Toolbar", "", "", Check, Built, NoSep, B::None},
    {Command::StatusBar, M::View, "&Status Bar", "", "", Check, Built, NoSep, B::None},
    // The two bars' own switches have no menu text of their own; these name the bars.
    {Command::ConnectionBar, M::View, "Co&nnection Toolbar", "Show or hide the connection toolbar", "", Check, Built, NoSep, B::None},
    {Command::DirectoryBar, M::View, "Directory Cont&rols", "Show or hide the directory controls toolbar", "", Check, Built, NoSep, B::None},
    {Command::Domains, M::View, "&Domains", "", "", Check, NotYet, Sep, B::Rebar},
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
    {Command::Delete, M::None, "", "", "Del", Plain, NotYet, NoSep, B::None},
    {Command::Copy, M::None, "", "", "Ctrl+C; Ctrl+Ins", Plain, NotYet, NoSep, B::None},
    {Command::Cut, M::None, "", "", "Ctrl+X; Shift+Del", Plain, NotYet, NoSep, B::None},
    {Command::Paste, M::None, "", "", "Ctrl+V; Shift+Ins", Plain, NotYet, NoSep, B::None},
    {Command::Undo, M::None, "", "", "Ctrl+Z; Alt+Backspace", Plain, NotYet, NoSep, B::None},
    {Command::NextPane, M::None, "", "", "F6", Plain, NotYet, NoSep, B::None},
    {Command::PreviousPane, M::None, "", "", "Shift+F6", Plain, NotYet, NoSep, B::None},
};
// Taken from the array itself, so an added row is counted without further change. It has to stand
// here, where the initialiser fixes the array's length.
const std::size_t kMenuCommandCount = sizeof kMenuCommands / sizeof kMenuCommands[0];

const MenuTitle kMenuTitles[] = {
    {MenuId::System, "&System"},
    {MenuId::Reports, "&Reports"},
    {MenuId::Add, "&Add"},
    {MenuId::View, "&View"},
    {MenuId::Connection, "&Connection"},
    {MenuId::Console, "&Console"},
    {MenuId::Window, "&Window"},
    {MenuId::Help, "&Help"},
};
const std::size_t kMenuTitleCount = sizeof kMenuTitles / sizeof kMenuTitles[0];

// The pointer leads into the constant table, so it stays valid and must not be freed; an unknown
// ID gives null. Further places are not searched: Properties yields its Domain row, whichever menu
// it was chosen from. Rows of menu None are found too, with empty text.
const MenuCommand* FindMenuCommand(int id)
{
    for (const auto& c : kMenuCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Turns a menu text into a button label by dropping the shortcut, the dots and the mnemonic mark,
// in that order. "&User...\tCtrl-U" becomes "&User...", then "&User", and finally "Add User". The
// shortcut has to go first, or the dots would not be at the end.
std::string ButtonText(const MenuCommand& command)
{
    // Without a tab, find returns npos and substr keeps the whole text.
    std::string_view text = command.text.substr(0, command.text.find('\t'));
    // The length is tested first because size() - 3 would wrap round to a huge number for a
    // shorter text, such as the empty one of a shortcut row.
    if (text.size() >= 3 && text.substr(text.size() - 3) == "...")
        text.remove_suffix(3);
    // "&User..." in the Add menu is "Add User" on a button, apart from "Users".
    std::string out = command.menu == MenuId::Add ? "Add " : "";
    // Stepping over an ampersand and copying the character after it serves both cases: "Cu&t"
    // gives "Cut" and "A&&B" gives "A&B". An ampersand at the very end has nothing after it and is
    // dropped.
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
