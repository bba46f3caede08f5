#pragma once
// What the settings sheet edits, apart from its widgets: every field read from the
// store with the key table's default, the range checks, and the write-back on OK.

#include <array>
#include <optional>
#include <string>
#include <vector>

class CSettingsStore;

struct SettingsValues {
    // General
    std::string mail;
    int timeout = 0;
    bool lookup = false;
    int port = 0;
    // Failed logins: the reply's delay (ms), failures that close a connection, failures of one
    // address within banMinutes that ban it for banMinutes (0 = off).
    int loginFailDelay = 0;
    int maxLoginFailures = 0;
    int banFailures = 0;
    int banMinutes = 0;
    // The ports PASV and EPSV listen on: empty for any, or a range such as "50000-50100".
    std::string passivePorts;
    // The IPv4 address the 227 reply names: empty for the connection's own local address.
    std::string passiveAddress;
    // FEAT, OPTS, SIZE, MDTM, MFMT, MLSD, MLST, EPSV, EPRT, APPE and the rest ("Extensions").
    bool extensions = false;
    // TLS (read at start-up): PEM paths, how much TLS logins need (0-2), the implicit port (0: none).
    std::string tlsCertificate;
    std::string tlsKey;
    int tlsRequired = 0;
    int tlsImplicitPort = 0;
    // Database
    std::string database;
    std::string dbLogin;
    std::string dbPassword;
    // A cluster of servers on one PostgreSQL database (read at start-up): its name (empty: a
    // single server), this instance's name in it (empty: host name and port), the heartbeat (ms).
    std::string clusterName;
    std::string instanceName;
    int clusterHeartbeat = 2000;  // the key's default: a value in range
    // Logging: indexed by LogAction (1..12); slot 0 unused.
    std::array<bool, 13> log{};
    // Service: whether service mode has a window (read at start-up).
    bool serviceWindow = false;
    bool adminCommands = true;  // "AdminCommands"
};

inline constexpr int kTimeoutMin = 30, kTimeoutMax = 7200;
inline constexpr int kPortMin = 1, kPortMax = 32767;
inline constexpr int kLoginFailDelayMax = 60000, kLoginFailuresMax = 1000, kBanMinutesMax = 10080;
inline constexpr int kHeartbeatMin = 50, kHeartbeatMax = 60000;
inline constexpr int kTlsRequiredMax = 2, kImplicitPortMax = 65535;

SettingsValues LoadSettingsValues(const CSettingsStore& store);

// The text as an integer within [lo, hi], or the refusal the page shows.
struct IntegerField {
    std::optional<int> value;
    std::string refusal;
};
IntegerField ParseIntegerField(const std::string& text, int lo, int hi);

// The refusal for the first out-of-range field, or empty when all are acceptable.
std::string RefuseSettings(const SettingsValues& v);

// Writes every key (strings, Lookup, Timeout, Port, the failed-login limits, PassivePorts,
// PassiveAddress, Extensions, the twelve log switches, ServiceWindow, AdminCommands); the TLS keys
// only once they are stored or leave their defaults.
// Returns true when the stored port differed, i.e. a restart is needed.
bool WriteSettingsValues(CSettingsStore& store, const SettingsValues& v);

inline constexpr const char* kPassivePortsRefusal =
    "Passive ports must be empty or a range of ports such as 50000-50100.";

inline constexpr const char* kPassiveAddressRefusal =
    "Passive address must be empty or an IPv4 address such as 203.0.113.7.";

// Whether the value may be stored as "PassiveAddress": empty, or an IPv4 address.
bool IsPassiveAddressValue(const std::string& text);

inline constexpr const char* kPortChangedMessage =
    "Connection port has been changed.  You must re-start for this to take effect.";

// Section names of a user's ODBC data-source file (odbc.ini), sorted; the
// "ODBC" section holds options, not a data source.
std::vector<std::string> OdbcDataSourceNames(const std::string& iniText);
// $ODBCINI, else ~/.odbc.ini: where unixODBC keeps the user's data sources.
std::string UserOdbcIniPath();
