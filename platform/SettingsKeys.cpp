/*
 * Holds one table of settings with their sections and defaults, and reads settings through it.
 * SettingInt and SettingString find the key's row with FindSettingKey, then ask the store behind
 * Settings() for the value, passing the row's default along. Callers therefore name only a key and
 * a section, and a default is changed in one place.
 */
#include "platform/SettingsKeys.h"

#include "platform/SettingsStore.h"
#include "platform/Text.h"

namespace {
constexpr std::string_view S = "Settings";
constexpr std::string_view P = "Position";
}  // namespace

// Rows marked true carry their default in the integer slot and leave the text empty; rows marked
// false carry it in the text slot and leave the integer 0. Of the nine Ref rows for user, group
// and other rights, only RefOtherWrite starts at 0.
const SettingKey kSettingKeys[] = {
    {S, "Database", false, 0, "Borvane"},
    {S, "DBLogin", false, 0, "Admin"},
    {S, "DBPassword", false, 0, ""},
    {S, "DBConnections", true, 8, {}},
    {S, "Mail", false, 0, "ftp-operator@example.com"},
    {S, "Port", true, 21, {}},
    {S, "Timeout", true, 600, {}},
    {S, "Lookup", true, 0, {}},
    {S, "LoginFailDelay", true, 1000, {}},
    {S, "MaxLoginFailures", true, 3, {}},
    {S, "BanFailures", true, 0, {}},
    {S, "BanMinutes", true, 0, {}},
    {S, "PassivePorts", false, 0, ""},
    {S, "PassiveAddress", false, 0, ""},
    {S, "Extensions", true, 0, {}},
    {S, "ClusterName", false, 0, ""},
    {S, "InstanceName", false, 0, ""},
    {S, "ClusterHeartbeat", true, 2000, {}},
    {S, "TlsCertificate", false, 0, ""},
    {S, "TlsKey", false, 0, ""},
    {S, "TlsRequired", true, 0, {}},
    {S, "TlsImplicitPort", true, 0, {}},
    {S, "LogUPLOAD", true, 0, {}},
    {S, "LogDOWNLOAD", true, 0, {}},
    {S, "LogLOGIN", true, 0, {}},
    {S, "LogLOGOUT", true, 0, {}},
    {S, "LogCHMOD", true, 0, {}},
    {S, "LogCHGRP", true, 0, {}},
    {S, "LogCHOWN", true, 0, {}},
    {S, "LogKICK", true, 0, {}},
    {S, "LogCONSOLE", true, 0, {}},
    {S, "LogUMSG", true, 0, {}},
    {S, "LogRENAME", true, 0, {}},
    {S, "LogDELETE", true, 0, {}},
    {S, "RefRate", true, 0, {}},
    {S, "RefAddNew", true, 1, {}},
    {S, "RefPurge", true, 1, {}},
    {S, "RefNewOwner", true, 1, {}},
    {S, "RefHidden", true, 0, {}},
    {S, "RefSystem", true, 0, {}},
    {S, "RefUserRead", true, 1, {}},
    {S, "RefUserWrite", true, 1, {}},
    {S, "RefUserExecute", true, 1, {}},
    {S, "RefGroupRead", true, 1, {}},
    {S, "RefGroupWrite", true, 1, {}},
    {S, "RefGroupExecute", true, 1, {}},
    {S, "RefOtherRead", true, 1, {}},
    {S, "RefOtherWrite", true, 0, {}},
    {S, "RefOtherExecute", true, 1, {}},
    {S, "ServiceWindow", true, 0, {}},
    {S, "AdminCommands", true, 1, {}},
    {P, "VSplit", true, 200, {}},
    {P, "FileInfo0", true, 110, {}},
    {P, "FileInfo1", true, 60, {}},
    {P, "FileInfo2", true, 100, {}},
    {P, "FileInfo3", true, 50, {}},
    {P, "FileInfo4", true, 70, {}},
    {P, "FileInfo5", true, 70, {}},
    {P, "FileInfo6", true, 200, {}},
    {P, "GroupInfo0", true, 80, {}},
    {P, "GroupInfo1", true, 80, {}},
    {P, "GroupInfo2", true, 80, {}},
    {P, "UserInfo0", true, 80, {}},
    {P, "UserInfo1", true, 80, {}},
    {P, "UserInfo2", true, 80, {}},
};
// Computed from the array, so it follows when rows are added or removed.
const std::size_t kSettingKeyCount = sizeof kSettingKeys / sizeof kSettingKeys[0];

// Scans the rows in order, and both section and key must match: "Port" is found under "Settings"
// but not under "Position". The result points into the static table, so it stays valid and is not
// the caller's to free.
const SettingKey* FindSettingKey(std::string_view section, std::string_view key)
{
    for (const auto& k : kSettingKeys)
        if (EqualsNoCase(k.section, section) && EqualsNoCase(k.key, key))
            return &k;
    return nullptr;
}

int SettingInt(std::string_view key, std::string_view section)
{
    // For "Port" in "Settings" the default passed on is 21. A key without a row still goes to the
    // store, with 0 as its default, and so does a key whose row holds a text default.
    const SettingKey* k = FindSettingKey(section, key);
    return Settings().GetInt(std::string(section), std::string(key), k ? k->intDefault : 0);
}

std::string SettingString(std::string_view key, std::string_view section)
{
    // The row's default is copied into a std::string for the store. An unlisted key or an integer
    // row such as "Timeout" passes an empty text, not "600".
    const SettingKey* k = FindSettingKey(section, key);
    return Settings().GetString(std::string(section), std::string(key), k ? std::string(k->stringDefault) : "");
}
