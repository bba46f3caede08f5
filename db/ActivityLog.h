#pragma once
// The activity log: one row per recorded event, each kind switched on or off by its setting.

#include <cstdint>
#include <string>
#include <string_view>

enum LogAction : int {
    LogUPLOAD = 1,
    LogDOWNLOAD = 2,
    LogLOGIN = 3,
    LogLOGOUT = 4,
    LogCHMOD = 5,
    LogCHGRP = 6,
    LogCHOWN = 7,
    LogKICK = 8,
    LogCONSOLE = 9,
    LogUMSG = 10,
    LogRENAME = 11,
    LogDELETE = 12,
};

// The setting that switches an action ("LogUPLOAD" ...), or empty.
std::string_view LogSettingName(int action);

// Reads the twelve switches from the settings.
void LoadLogSwitches();
bool LogSwitchOn(int action);

// Writes one row when the action's switch is on. Throws the database error when the insert fails.
void WriteLog(std::int32_t userId, const std::string& clientAddress, int action, std::int32_t fileId,
              const std::string& more = {});
