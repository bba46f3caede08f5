#pragma once
// The machine-readable entry lines of MLSD and MLST: "fact=value;" for each selected fact, a
// blank and the name. Also the UTC time form of MDTM and the "modify" fact.

#include <cstdint>
#include <string>
#include <string_view>

// One bit per fact, in the order the facts are listed.
enum MachineFact : unsigned {
    FactType = 1u << 0,
    FactSize = 1u << 1,
    FactModify = 1u << 2,
    FactPerm = 1u << 3,
    FactUnique = 1u << 4,
    FactUnixMode = 1u << 5,
    FactUnixOwner = 1u << 6,
    FactUnixGroup = 1u << 7,
};
inline constexpr unsigned kAllFacts = 0xff;

struct MachineEntry {
    std::string_view type;  // "file", "dir", "cdir" or "pdir"
    bool hasSize = false;   // files only
    std::int64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970
    std::string_view perm;
    std::int32_t id = 0;
    bool bits[9] = {};  // user, group, other; each read, write, execute
    std::string_view owner;
    std::string_view group;
    std::string_view name;
};

// Appends the entry's line (with its leading blank for MLST when `controlForm`) and "\r\n".
void AppendMachineLine(std::string& out, const MachineEntry& entry, unsigned facts, bool controlForm = false);

// FEAT's MLST line after "MLST ": every fact name and ";", the selected ones marked with "*".
std::string FactListing(unsigned selected);

// The selected fact names, each followed by ";" (OPTS MLST's reply).
std::string FactNames(unsigned selected);

// OPTS MLST's argument: fact names separated by ";" (letter case ignored, unknown names skipped).
unsigned ParseFactSelection(std::string_view text);

// YYYYMMDDHHMMSS in UTC.
std::string UtcTimeValue(std::int64_t seconds);

// A YYYYMMDDHHMMSS time in UTC (fractions after a "." ignored); false when it is not one.
bool ParseUtcTimeValue(std::string_view text, std::int64_t& seconds);

// The permission bits as an octal mode of four digits ("0644").
std::string OctalMode(const bool bits[9]);
