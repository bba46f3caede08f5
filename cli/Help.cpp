/*
 * Builds the help texts as strings and leaves the printing to the caller. The overall text lists
 * each command with its summary, the group text keeps only the usages of one group, and the
 * command text adds the options that command takes. Each of them ends with the same common part.
 */
#include "cli/Help.h"

namespace {

constexpr const char* kCommon =
    "\nCommon options:\n"
    "  --yes     answer Yes to the question a window would ask (needed by delete, rm and kick)\n"
    "  --json    listings print one JSON array of objects keyed by column name\n"
    "  --help    this text\n"
    "\nExit status: 0 done, 1 refused (the reason on standard error), 2 usage error.\n"
    "Settings and database: as the server's, from $XDG_CONFIG_HOME/Calvenor/Borvane.ini.\n";

}  // namespace

std::string OverallHelp(const std::vector<const CommandDef*>& all)
{
    std::string text = "usage: borvane-admin COMMAND ... [--help]\n\nThe administration of Borvane from a shell.\n\n";
    // Appended piece by piece: GCC 12 takes a literal prepended to a temporary for an overlap.
    for (const CommandDef* c : all) {
        text += "  ";
        text += c->group;
        // A one-word command such as who has an empty verb, which must be "" and not null; the
        // space is then left out.
        if (*c->verb) {
            text += ' ';
            text += c->verb;
        }
        text += "\n      ";
        text += c->summary;
        text += '\n';
    }
    return text + kCommon;
}

std::string GroupHelp(const std::string& group, const std::vector<const CommandDef*>& all)
{
    std::string text = "usage: borvane-admin " + group + " COMMAND ... [--help]\n\n";
    // Compares the characters, not the pointers. A group that no command carries yields just the
    // heading and the common part.
    for (const CommandDef* c : all)
        if (group == c->group)
            text += "  borvane-admin " + std::string(c->usage) + "\n      " + c->summary + "\n";
    return text + kCommon;
}

std::string CommandHelp(const CommandDef& command)
{
    // The full stop is added here, so summaries in the command tables are written without one.
    std::string text = "usage: borvane-admin " + std::string(command.usage) + "\n\n" + command.summary + ".\n";
    if (!command.options.empty()) {
        text += "\nOptions:";
        // An option "to" that takes a value is shown as " --to VALUE", a bare one such as "json"
        // as " --json".
        for (const OptionDef& o : command.options)
            text += std::string(" --") + o.name + (o.takesValue ? " VALUE" : "");
        text += "\n";
    }
    return text + kCommon;
}
