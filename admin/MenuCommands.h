#pragma once
// The main window's commands: number, menu place and text, status-bar prompt,
// shortcuts and whether the feature behind each is built. The menus, toolbars and
// shortcuts are all made from this one table.

#include <cstddef>
#include <string>
#include <string_view>

// The command numbers the frame and its children act on.
namespace Command {
inline constexpr int Domains = 32771;
inline constexpr int Refresh = 32775;
inline constexpr int Properties = 32776;
inline constexpr int ListProperties = 32777;
inline constexpr int Delete = 32778;
inline constexpr int Users = 32779;
inline constexpr int Connections = 32780;
inline constexpr int Kill = 32784;
inline constexpr int Spy = 32785;
inline constexpr int Settings = 32786;
inline constexpr int ConnectionBar = 32793;
inline constexpr int Groups = 32801;
inline constexpr int AddUser = 32806;
inline constexpr int AddDomain = 32807;
inline constexpr int AddGroup = 32808;
inline constexpr int DirectoryBar = 32816;
inline constexpr int AddDirectory = 32817;
inline constexpr int BuildIndexes = 32818;
inline constexpr int ByName = 32821;
inline constexpr int BySize = 32822;
inline constexpr int ByDate = 32823;
inline constexpr int ByComment = 32824;
inline constexpr int Reverse = 32825;
inline constexpr int ByOwner = 32826;
inline constexpr int SetUser = 32834;
inline constexpr int SetGroup = 32835;
inline constexpr int SetSecurity = 32836;
inline constexpr int AddDescriptions = 32837;
inline constexpr int ByGroup = 32838;
inline constexpr int Console = 32839;
inline constexpr int RootProperties = 32842;
inline constexpr int UserReport = 32844;
inline constexpr int FileReport = 32845;
inline constexpr int TreeReport = 32846;
inline constexpr int Message = 32847;
inline constexpr int Broadcast = 32848;
inline constexpr int LogReport = 32850;
inline constexpr int ClearLog = 32851;
inline constexpr int ClearConsole = 32852;
inline constexpr int AutoRefresh = 32855;
inline constexpr int AddSharedDirectory = 32856;
inline constexpr int Copy = 57634;
inline constexpr int Cut = 57635;
inline constexpr int Paste = 57637;
inline constexpr int Undo = 57643;
inline constexpr int ArrangeIcons = 57649;
inline constexpr int Cascade = 57650;
inline constexpr int Tile = 57651;
inline constexpr int About = 57664;
inline constexpr int Exit = 57665;
inline constexpr int HelpTopics = 57667;
inline constexpr int ContextHelp = 57669;
inline constexpr int Help = 57670;
inline constexpr int NextPane = 57680;
inline constexpr int PreviousPane = 57681;
inline constexpr int Toolbar = 59392;
inline constexpr int StatusBar = 59393;
}  // namespace Command

// Menus of the menu bar, in the order they appear; None = keyboard only.
enum class MenuId {
    None,
    System,
    Reports,
    Edit,
    Add,
    Domain,
    File,
    Users,
    Groups,
    View,
    Connection,
    Console,
    Window,
    Help
};

// The toolbar a command has a button on.
enum class BarId { None, Tools, Rebar };

struct MenuCommand {
    int id;
    MenuId menu;
    std::string_view text;    // with its mnemonic and, after a tab, the shortcut as shown
    std::string_view prompt;  // status-bar text; empty = none
    std::string_view keys;    // shortcuts in portable key text, "; " between them
    bool checkable;
    bool available;  // false until the feature behind it is built
    bool separatorBefore;
    BarId bar;
};

extern const MenuCommand kMenuCommands[];
extern const std::size_t kMenuCommandCount;

struct MenuTitle {
    MenuId menu;
    std::string_view title;
};

extern const MenuTitle kMenuTitles[];
extern const std::size_t kMenuTitleCount;

// A command's further places: a child window's menu holding a command that already has its
// row, under the text it has there. Only the row's place carries the shortcut.
struct MenuPlacement {
    MenuId menu;
    int id;
    std::string_view text;
    bool separatorBefore;
};

extern const MenuPlacement kMoreMenuPlaces[];
extern const std::size_t kMoreMenuPlaceCount;

// The child windows that bring menus of their own.
enum class ChildKind { None, Directories, Users, Groups, Connections, Console };

// Which menus a child window brings: the menu bar shows them only while that child is the
// active one. A menu named by no row here is always shown.
struct ChildMenu {
    ChildKind child;
    MenuId menu;
};

extern const ChildMenu kChildMenus[];
extern const std::size_t kChildMenuCount;

// Whether the menu belongs to a child window, and whether that child brings it.
bool IsChildMenu(MenuId menu);
bool ChildBringsMenu(ChildKind child, MenuId menu);

// The table's row for a number, or null.
const MenuCommand* FindMenuCommand(int id);

// A command's text for a toolbar button: no mnemonic, no ellipsis, no shortcut,
// and the Add menu's commands prefixed "Add ".
std::string ButtonText(const MenuCommand& command);
