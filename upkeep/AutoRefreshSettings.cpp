#include "upkeep/AutoRefreshSettings.h"

#include "db/EntryPermissions.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {

struct Bit {
    const char* key;
    bool AutoRefreshSettings::*member;
};

// A new on/off setting needs a row here to be loaded and saved, and a line in
// AutoParamsFromSettings() to reach a run.
constexpr Bit kBits[] = {
    {"RefAddNew", &AutoRefreshSettings::addNew},
    {"RefPurge", &AutoRefreshSettings::purge},
    {"RefUserRead", &AutoRefreshSettings::userRead},
    {"RefUserWrite", &AutoRefreshSettings::userWrite},
    {"RefUserExecute", &AutoRefreshSettings::userExecute},
    {"RefGroupRead", &AutoRefreshSettings::groupRead},
    {"RefGroupWrite", &AutoRefreshSettings::groupWrite},
    {"RefGroupExecute", &AutoRefreshSettings::groupExecute},
    {"RefOtherRead", &AutoRefreshSettings::otherRead},
    {"RefOtherWrite", &AutoRefreshSettings::otherWrite},
    {"RefOtherExecute", &AutoRefreshSettings::otherExecute},
    {"RefHidden", &AutoRefreshSettings::includeHidden},
    {"RefSystem", &AutoRefreshSettings::includeSystem},
};

}  // namespace

AutoRefreshSettings LoadAutoRefreshSettings()
{
    AutoRefreshSettings s;
    s.rate = SettingInt("RefRate");
    s.newOwner = SettingInt("RefNewOwner");
    // Any nonzero number reads as true, so a stored 2 is written back as 1 by the next save.
    for (const Bit& b : kBits)
        s.*b.member = SettingInt(b.key) != 0;
    return s;
}

void SaveAutoRefreshSettings(const AutoRefreshSettings& s)
{
    CSettingsStore& store = Settings();
    store.WriteInt("Settings", "RefRate", s.rate);
    store.WriteInt("Settings", "RefNewOwner", s.newOwner);
    for (const Bit& b : kBits)
        store.WriteInt("Settings", b.key, s.*b.member ? 1 : 0);
}

RefreshParams AutoParamsFromSettings(const AutoRefreshSettings& s)
{
    RefreshParams p;
    p.includeSubdirectories = 1;
    p.includeHidden = s.includeHidden;
    p.includeSystem = s.includeSystem;
    p.purge = s.purge;
    p.addNew = s.addNew;
    SetPermissions(p, PermissionsOf(s));
    return p;
}
