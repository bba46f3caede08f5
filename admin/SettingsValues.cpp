#include "admin/SettingsValues.h"

#include "db/ActivityLog.h"
#include "ftp/ExtendedPort.h"
#include "ftp/PassivePorts.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kSection = "Settings";

int ReadInt(const CSettingsStore& store, const char* key)
{
    // With no table entry for the key, the fallback is 0.
    const SettingKey* k = FindSettingKey(kSection, key);
    return store.GetInt(kSection, key, k ? k->intDefault : 0);
}

std::string ReadString(const CSettingsStore& store, const char* key)
{
    const SettingKey* k = FindSettingKey(kSection, key);
    return store.GetString(kSection, key, k ? std::string(k->stringDefault) : std::string());
}

}  // namespace

SettingsValues LoadSettingsValues(const CSettingsStore& store)
{
    SettingsValues v;
    v.database = ReadString(store, "Database");
    v.dbLogin = ReadString(store, "DBLogin");
    v.dbPassword = ReadString(store, "DBPassword");
    v.clusterName = ReadString(store, "ClusterName");
    v.instanceName = ReadString(store, "InstanceName");
    v.clusterHeartbeat = ReadInt(store, "ClusterHeartbeat");
    v.mail = ReadString(store, "Mail");
    v.lookup = ReadInt(store, "Lookup") != 0;
    v.timeout = ReadInt(store, "Timeout");
    v.port = ReadInt(store, "Port");
    v.loginFailDelay = ReadInt(store, "LoginFailDelay");
    v.maxLoginFailures = ReadInt(store, "MaxLoginFailures");
    v.banFailures = ReadInt(store, "BanFailures");
    v.banMinutes = ReadInt(store, "BanMinutes");
    v.passivePorts = ReadString(store, "PassivePorts");
    v.passiveAddress = ReadString(store, "PassiveAddress");
    v.extensions = ReadInt(store, "Extensions") != 0;
    v.tlsCertificate = ReadString(store, "TlsCertificate");
    v.tlsKey = ReadString(store, "TlsKey");
    v.tlsRequired = ReadInt(store, "TlsRequired");
    v.tlsImplicitPort = ReadInt(store, "TlsImplicitPort");
    for (int a = LogUPLOAD; a <= LogDELETE; ++a)
        v.log[a] = ReadInt(store, std::string(LogSettingName(a)).c_str()) != 0;
    v.serviceWindow = ReadInt(store, "ServiceWindow") == 1;
    v.adminCommands = ReadInt(store, "AdminCommands") == 1;
    return v;
}

IntegerField ParseIntegerField(const std::string& text, int lo, int hi)
{
    const std::string t = Trim(text);
    long long n = 0;
    const char* first = t.data();
    if (!t.empty() && t[0] == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), n);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && n >= lo && n <= hi)
        return {static_cast<int>(n), {}};
    return {std::nullopt, "Please enter an integer between " + std::to_string(lo) + " and " + std::to_string(hi) + "."};
}

std::string RefuseSettings(const SettingsValues& v)
{
    if (auto f = ParseIntegerField(std::to_string(v.timeout), kTimeoutMin, kTimeoutMax); !f.value)
        return f.refusal;
    if (auto f = ParseIntegerField(std::to_string(v.port), kPortMin, kPortMax); !f.value)
        return f.refusal;
    const std::pair<int, int> limits[] = {
        {v.loginFailDelay, kLoginFailDelayMax}, {v.maxLoginFailures, kLoginFailuresMax},
        {v.banFailures, kLoginFailuresMax},     {v.banMinutes, kBanMinutesMax},
        {v.tlsRequired, kTlsRequiredMax},       {v.tlsImplicitPort, kImplicitPortMax}};
    for (auto [value, most] : limits)
        if (auto f = ParseIntegerField(std::to_string(value), 0, most); !f.value)
            return f.refusal;
    if (!IsPassivePortsValue(v.passivePorts))
        return kPassivePortsRefusal;
    if (!IsPassiveAddressValue(v.passiveAddress))
        return kPassiveAddressRefusal;
    if (auto f = ParseIntegerField(std::to_string(v.clusterHeartbeat), kHeartbeatMin, kHeartbeatMax); !f.value)
        return f.refusal;
    return {};
}

bool IsPassiveAddressValue(const std::string& text)
{
    return Trim(text).empty() || ParsePassiveAddress(text).has_value();
}

bool WriteSettingsValues(CSettingsStore& store, const SettingsValues& v)
{
    store.WriteString(kSection, "Database", v.database);
    store.WriteString(kSection, "DBLogin", v.dbLogin);
    store.WriteString(kSection, "DBPassword", v.dbPassword);
    store.WriteString(kSection, "ClusterName", v.clusterName);
    store.WriteString(kSection, "InstanceName", v.instanceName);
    store.WriteInt(kSection, "ClusterHeartbeat", v.clusterHeartbeat);
    store.WriteString(kSection, "Mail", v.mail);
    store.WriteInt(kSection, "Lookup", v.lookup ? 1 : 0);
    store.WriteInt(kSection, "Timeout", v.timeout);
    const bool portChanged = ReadInt(store, "Port") != v.port;
    store.WriteInt(kSection, "Port", v.port);
    store.WriteInt(kSection, "LoginFailDelay", v.loginFailDelay);
    store.WriteInt(kSection, "MaxLoginFailures", v.maxLoginFailures);
    store.WriteInt(kSection, "BanFailures", v.banFailures);
    store.WriteInt(kSection, "BanMinutes", v.banMinutes);
    store.WriteString(kSection, "PassivePorts", v.passivePorts);
    store.WriteString(kSection, "PassiveAddress", v.passiveAddress);
    store.WriteInt(kSection, "Extensions", v.extensions ? 1 : 0);
    // A sheet that never saw TLS leaves the file as it was.
    const auto stored = [&store](const char* key) {
        return store.TypeOf(kSection, key) != CSettingsStore::ValueType::Missing;
    };
    if (!v.tlsCertificate.empty() || stored("TlsCertificate"))
        store.WriteString(kSection, "TlsCertificate", v.tlsCertificate);
    if (!v.tlsKey.empty() || stored("TlsKey"))
        store.WriteString(kSection, "TlsKey", v.tlsKey);
    if (v.tlsRequired != 0 || stored("TlsRequired"))
        store.WriteInt(kSection, "TlsRequired", v.tlsRequired);
    if (v.tlsImplicitPort != 0 || stored("TlsImplicitPort"))
        store.WriteInt(kSection, "TlsImplicitPort", v.tlsImplicitPort);
    for (int a = LogUPLOAD; a <= LogDELETE; ++a)
        store.WriteInt(kSection, std::string(LogSettingName(a)), v.log[a] ? 1 : 0);
    store.WriteInt(kSection, "ServiceWindow", v.serviceWindow ? 1 : 0);
    store.WriteInt(kSection, "AdminCommands", v.adminCommands ? 1 : 0);
    return portChanged;
}

std::vector<std::string> OdbcDataSourceNames(const std::string& iniText)
{
    std::vector<std::string> names;
    std::istringstream in(iniText);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        // The size test drops "[]", which has no name between its brackets.
        if (t.size() < 3 || t.front() != '[' || t.back() != ']')
            continue;
        std::string name = Trim(t.substr(1, t.size() - 2));
        std::string upper = name;
        // The upper-case copy serves only the "ODBC" test, so "[odbc]" is skipped too. Names keep
        // their spelling, and duplicates are matched by exact case.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (!name.empty() && upper != "ODBC" && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string UserOdbcIniPath()
{
    // An empty ODBCINI counts as unset. Without HOME the path below becomes "/.odbc.ini".
    if (const char* p = std::getenv("ODBCINI"); p && *p)
        return p;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.odbc.ini";
}
