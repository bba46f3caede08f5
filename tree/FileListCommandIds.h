#pragma once
// The command numbers the file list handles, shared with the directory window's menus.

namespace FileListCommand {
constexpr int Properties = 32777;
constexpr int Delete = 32778;
constexpr int ByName = 32821;
constexpr int BySize = 32822;
constexpr int ByDate = 32823;
constexpr int ByComment = 32824;
constexpr int Reverse = 32825;
constexpr int ByOwner = 32826;
constexpr int SetUser = 32834;
constexpr int SetGroup = 32835;
constexpr int SetSecurity = 32836;
constexpr int ByGroup = 32838;
}  // namespace FileListCommand
