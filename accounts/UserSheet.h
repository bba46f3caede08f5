#pragma once
// The "User Settings" sheet as the logic sees it: shown with the account's values, it gives
// back the edited values, or nothing when cancelled. The window version is CUserSettings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GroupChoice {
    std::int32_t id = 0;
    std::string name;
};

struct UserSheetValues {
    // Connection
    std::string login;
    std::string password;             // the field's text: the placeholder, empty, or a new password
    std::vector<GroupChoice> groups;  // the domain's groups, offered in the drop-down list
    int groupIndex = -1;              // selected entry; -1 = none
    std::string lastOn;               // read-only text
    int maxUsers = 0;
    bool locked = false;
    std::string startDirectory;
    // File Limits
    std::uint32_t uploads = 0;
    std::uint32_t downloads = 0;
    bool deleteOwn = false;
    bool overwriteOwn = false;
    bool renameOwn = false;
    int ratio = 0;
    std::uint32_t spaceLimit = 0;
    // Accounting
    std::string name, address1, address2, city, state, postal, country;
    std::string phoneHome, phoneWork, phoneFax, email;
    // Login Message, Notes
    std::string message;
    std::string notes;
};

class IUserSheet {
public:
    virtual ~IUserSheet() = default;
    virtual std::optional<UserSheetValues> Show(const UserSheetValues& values) = 0;
};
