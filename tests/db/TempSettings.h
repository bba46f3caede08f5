#pragma once
// A settings file of the test's own, made the process's settings for as long as it lives; the
// log switches are read from it at the start and again from nothing at the end.
#include "db/ActivityLog.h"
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <memory>
#include <string>

class CTempSettings {
public:
    CTempSettings()
    {
        char tmpl[] = "/tmp/db-settings-XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_store = std::make_unique<CSettingsStore>(m_dir + "/Borvane.ini");
        SetSettingsStore(m_store.get());
        LoadLogSwitches();
    }
    ~CTempSettings()
    {
        SetSettingsStore(nullptr);
        LoadLogSwitches();
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    CTempSettings(const CTempSettings&) = delete;
    CTempSettings& operator=(const CTempSettings&) = delete;

    CSettingsStore& Store() { return *m_store; }

private:
    std::string m_dir;
    std::unique_ptr<CSettingsStore> m_store;
};
