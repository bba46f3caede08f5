#pragma once
// The command numbers the directory tree handles, shared with the window's menus.

namespace DirTreeCommand {
constexpr int Refresh = 32775;
constexpr int Properties = 32776;
constexpr int Delete = 32778;
constexpr int AddUser = 32806;
constexpr int AddDomain = 32807;
constexpr int AddGroup = 32808;
constexpr int AddDirectory = 32817;
constexpr int BuildIndexes = 32818;
constexpr int AddDescriptions = 32837;
constexpr int RootProperties = 32842;
constexpr int AddSharedDirectory = 32856;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int Paste = 57637;
}  // namespace DirTreeCommand
