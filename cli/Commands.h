#pragma once
// The shell's commands: one table, read by the dispatcher and by --help.

#include "cli/Arguments.h"
#include "cli/ShellOperator.h"

#include <functional>
#include <string>
#include <vector>

struct CommandDef {
    const char* group;    // "user", "refresh" ...
    const char* verb;     // "add", or "" for a command of one word
    const char* usage;    // the words and options after "borvane-admin"
    const char* summary;  // one line for --help
    std::vector<OptionDef> options;
    bool database = true;  // opens the database first (the live commands talk to the server)
    std::function<void(CArguments&, CShellOperator&)> run;
};

const std::vector<CommandDef>& DomainCommands();
const std::vector<CommandDef>& GroupCommands();
const std::vector<CommandDef>& UserCommands();
const std::vector<CommandDef>& TreeCommands();
const std::vector<CommandDef>& UpkeepCommands();
const std::vector<CommandDef>& LiveCommands();

// Options most commands share.
inline const OptionDef kYes{"yes"};
inline const OptionDef kJson{"json"};
inline const OptionDef kDomain{"domain", true};
inline const OptionDef kUser{"user", true};

// Writes a listing to standard output.
void Print(const std::string& text);
