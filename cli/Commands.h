#pragma once
// The shell's commands: one table, read by the dispatcher and by --help.

#include "cli/Arguments.h"
#include "cli/ShellOperator.h"

#include <functional>
#include <string>
#include <vector>

struct CommandSpec {
    const char* group;    // "user", "refresh" ...
    const char* verb;     // "add", or "" for a command of one word
    const char* usage;    // the words and options after "borvane-admin"
    const char* summary;  // one line for --help
    std::vector<OptionSpec> options;
    bool database = true;  // opens the database first (the live commands talk to the server)
    std::function<void(CArguments&, CShellOperator&)> run;
};

const std::vector<CommandSpec>& DomainCommands();
const std::vector<CommandSpec>& GroupCommands();
const std::vector<CommandSpec>& UserCommands();
const std::vector<CommandSpec>& TreeCommands();
const std::vector<CommandSpec>& UpkeepCommands();
const std::vector<CommandSpec>& LiveCommands();

// Options most commands share.
inline const OptionSpec kYes{"yes"};
inline const OptionSpec kJson{"json"};
inline const OptionSpec kDomain{"domain", true};
inline const OptionSpec kUser{"user", true};

// Writes a listing to standard output.
void Print(const std::string& text);
