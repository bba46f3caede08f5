#pragma once
// --help at each level: every command, a group's commands, or one command.

#include "cli/Commands.h"

#include <string>
#include <vector>

std::string OverallHelp(const std::vector<const CommandDef*>& all);
std::string GroupHelp(const std::string& group, const std::vector<const CommandDef*>& all);
std::string CommandHelp(const CommandDef& command);
