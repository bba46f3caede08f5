// borvane-admin: the administration of Borvane from a shell, through the procedures the
// windows use.
#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/Outcome.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/SharedRecords.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

std::vector<const CommandDef*> AllCommands()
{
    std::vector<const CommandDef*> all;
    for (const auto* list :
         {&DomainCommands(), &GroupCommands(), &UserCommands(), &TreeCommands(), &UpkeepCommands(), &LiveCommands()})
        for (const CommandDef& c : *list)
            all.push_back(&c);
    return all;
}

int Usage(const std::string& text, const std::string& where)
{
    std::fprintf(stderr, "borvane-admin: %s\nTry 'borvane-admin%s --help'.\n", text.c_str(),
                 where.empty() ? "" : (" " + where).c_str());
    return kExitUsage;
}

struct DatabaseSession {
    DatabaseSession()
    {
        std::string error;
        if (!OpenDatabaseFromSettings(error))
            throw CRefusal("Missing or invalid database" + (error.empty() ? std::string() : "\n" + error));
        OpenSharedRecords();
    }
    ~DatabaseSession()
    {
        CloseSharedRecords();
        CloseDatabase();
    }
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;
};

int Run(std::vector<std::string> words)
{
    const std::vector<const CommandDef*> all = AllCommands();
    CArguments args(std::move(words));
    const std::optional<std::string> group = args.Next();
    if (!group) {
        if (args.HelpAsked()) {
            Print(OverallHelp(all));
            return kExitDone;
        }
        return Usage("no command given", "");
    }
    std::vector<const CommandDef*> inGroup;
    for (const CommandDef* c : all)
        if (*group == c->group)
            inGroup.push_back(c);
    if (inGroup.empty())
        return Usage("unknown command " + *group, "");

    const CommandDef* command = nullptr;
    if (inGroup.size() == 1 && !*inGroup[0]->verb) {
        command = inGroup[0];
    } else {
        const std::optional<std::string> verb = args.Next();
        if (!verb) {
            if (args.HelpAsked()) {
                Print(GroupHelp(*group, all));
                return kExitDone;
            }
            return Usage(*group + " needs a command", *group);
        }
        for (const CommandDef* c : inGroup)
            if (*verb == c->verb)
                command = c;
        if (!command)
            return Usage("unknown command " + *group + " " + *verb, *group);
    }
    const std::string where =
        *command->verb ? std::string(command->group) + " " + command->verb : std::string(command->group);
    if (args.HelpAsked()) {
        Print(CommandHelp(*command));
        return kExitDone;
    }

    try {
        std::vector<OptionDef> options = command->options;
        options.push_back({"yes"});
        args.Parse(options);
        CShellOperator op(args.Has("yes"));
        SetOperator(&op);
        struct OperatorReset {
            ~OperatorReset() { SetOperator(nullptr); }
        } reset;
        std::optional<DatabaseSession> database;
        if (command->database)
            database.emplace();
        command->run(args, op);
        return kExitDone;
    } catch (const CUsageError& e) {
        return Usage(e.what(), where);
    } catch (const CRefusal& e) {
        if (*e.what())
            std::fprintf(stderr, "%s\n", e.what());
        return kExitRefused;
    } catch (const CDBException& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return kExitRefused;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    // The refresh runs its worker under an event loop, as the window's does.
    QCoreApplication app(argc, argv);
    app.setApplicationName("Borvane");
    app.setOrganizationName("Calvenor");
    CSettingsStore store(CSettingsStore::DefaultPath());
    SetSettingsStore(&store);
    const int status = Run(std::move(words));
    SetSettingsStore(nullptr);
    return status;
}
