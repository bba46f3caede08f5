#pragma once
// The settings of the automatic refresh, as its configure window shows them.

#include "upkeep/RefreshParams.h"

struct AutoRefreshSettings {
    int rate = 0;                // "RefRate": minutes, 0 = off
    bool purge = true;           // "RefPurge"
    bool addNew = true;          // "RefAddNew"
    bool includeSystem = false;  // "RefSystem"
    bool includeHidden = false;  // "RefHidden"
    int newOwner = 1;            // "RefNewOwner": 0 System, 1 Directory Owner
    bool userRead = true, userWrite = true, userExecute = true;
    bool groupRead = true, groupWrite = true, groupExecute = true;
    bool otherRead = true, otherWrite = false, otherExecute = true;
    bool operator==(const AutoRefreshSettings&) const = default;
};

constexpr int kMaxRefreshRate = 1440;

// Each value from its setting, with the settings table's defaults.
AutoRefreshSettings LoadAutoRefreshSettings();
void SaveAutoRefreshSettings(const AutoRefreshSettings& s);

// A run's switches and bits from the settings (owner, group, root and domain left 0).
RefreshParams AutoParamsFromSettings(const AutoRefreshSettings& s);
