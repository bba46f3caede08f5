#pragma once
// What the directory window takes from outside the tree: its operator, the dialogs it shows, the account
// administration's seams, and the upkeep commands on a directory (refresh, index files,
// descriptions), which are built after this folder. The main window fills them.

#include "accounts/GroupAdmin.h"
#include "accounts/UserAdmin.h"
#include "tree/DeletionPrompts.h"
#include "tree/FileListChoices.h"
#include "tree/PropertySheets.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class IOperator;

struct DirWindowSeams {
    explicit DirWindowSeams(IOperator& op) : DirWindowSeams(op, UserAdminSeams(op), GroupAdminSeams(op)) {}
    // The account seams are told through the same operator.
    DirWindowSeams(IOperator& op, UserAdminSeams users, GroupAdminSeams groups)
        : op(op), users(std::move(users)), groups(std::move(groups))
    {}

    IOperator& op;
    IPropertySheets* sheets = nullptr;
    IDeletionPrompts* prompts = nullptr;
    IFileListChoices* choices = nullptr;
    // AddUser, EditUserRecord and AddGroup, EditGroup; their notices of an added account or
    // group come back to the tree through the main window.
    UserAdminSeams users;
    GroupAdminSeams groups;
    // The refresh by hand of a directory: whether it added directory records; nothing when
    // nothing ran.
    std::function<std::optional<bool>(std::int32_t directoryId)> refresh;
    // "Create Index": its options, then the index files.
    std::function<void(std::int32_t directoryId)> buildIndex;
    // "Add Descriptions": its options, then the run; true when the file list is to be reloaded.
    std::function<bool(std::int32_t directoryId)> addDescriptions;
};
