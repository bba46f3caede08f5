#pragma once
// --help at each level: every command, a group's commands, or one command.

#include "cli/Commands.h"

#include <string>
#include <vector>

std::string OverallHelp(const std::vector<const CommandSpec*>& all);
std::string GroupHelp(const std::string& group, const std::vector<const CommandSpec*>& all);
std::string CommandHelp(const CommandSpec& spec);
