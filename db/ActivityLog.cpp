#include "db/ActivityLog.h"

#include "db/SharedRecords.h"
#include "platform/SettingsKeys.h"

#include <atomic>

namespace {

constexpr std::string_view kSettingNames[] = {
    {},         "LogUPLOAD", "LogDOWNLOAD", "LogLOGIN", "LogLOGOUT", "LogCHMOD",  "LogCHGRP",
    "LogCHOWN", "LogKICK",   "LogCONSOLE",  "LogUMSG",  "LogRENAME", "LogDELETE",
};
constexpr int kActions = 12;

// Written by the window thread, read by every session without a lock.
std::atomic<bool> g_switches[kActions + 1];

}  // namespace

std::string_view LogSettingName(int action)
{
    return action >= 1 && action <= kActions ? kSettingNames[action] : std::string_view{};
}

void LoadLogSwitches()
{
    for (int a = 1; a <= kActions; ++a)
        g_switches[a].store(SettingInt(kSettingNames[a]) != 0, std::memory_order_relaxed);
}

bool LogSwitchOn(int action)
{
    return action >= 1 && action <= kActions && g_switches[action].load(std::memory_order_relaxed);
}

void WriteLog(std::int32_t userId, const std::string& clientAddress, int action, std::int32_t fileId,
              const std::string& more)
{
    if (!LogSwitchOn(action))
        return;
    WithLogRecord([&](CDBLog& log) {
        log.AddNew();
        log.m_ActionID = action;
        log.m_UserID = userId;
        log.m_TimeStamp = DbNow();
        log.m_OtherUserID = 0;
        log.m_FileID = fileId;
        log.m_More = more;
        log.m_IP = clientAddress;
        try {
            log.Update();
        } catch (...) {
            // Drops the half-made row before the error goes on to the caller.
            log.CancelUpdate();
            throw;
        }
    });
}
