#include "app/Startup.h"

#include "admin/LiveCommands.h"
#include "admin/MainFrame.h"
#include "admin/ProgramIdentity.h"
#include "admin/QtOperator.h"
#include "admin/ServerHost.h"
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Domains.h"
#include "db/SharedRecords.h"
#include "ftp/ClusterMember.h"
#include "ftp/Messages.h"
#include "ftp/TlsSetup.h"
#include "platform/EventDispatcher.h"
#include "platform/MessageThread.h"
#include "platform/ServiceControl.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>

namespace {

bool HasDisplay()
{
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The offscreen platform's notes about what it cannot do are noise on a server's stderr.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg || text.startsWith("This plugin does not support") || text.startsWith("QStandardPaths:"))
        return;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The one line that says the server takes connections, and where.
void SayListening(const CServerHost& host)
{
    std::string address;
    unsigned port = 0;
    if (!host.ListenAddress(address, port))
        return;
    std::fprintf(stderr, "Borvane is listening on %s port %u.\n", address.c_str(), port);
    if (host.ImplicitTlsAddress(address, port))
        std::fprintf(stderr, "Borvane is listening for implicit TLS on %s port %u.\n", address.c_str(), port);
    std::fflush(stderr);
}

// The live commands of borvane-admin, unless "AdminCommands" turns them off.
CSingleInstance::CommandHandler LiveHandler(CLiveCommands& live)
{
    if (SettingInt("AdminCommands") != 1)
        return {};
    return [&live](const std::string& line) { return live.Handle(line); };
}

}  // namespace

bool IsServiceCommandLine(int argc, char** argv)
{
    return argc == 2 && std::strcmp(argv[1], "-s") == 0;
}

int RunProgram(int argc, char** argv)
{
    const bool service = IsServiceCommandLine(argc, argv);
    CSettingsStore store(CSettingsStore::DefaultPath());
    SetSettingsStore(&store);
    // Without a display nobody could see the window: the server runs without one, and
    // without the GUI's platform, fonts and widgets. An explicit QT_QPA_PLATFORM
    // (offscreen, say) still gets the window. A service runs without one too unless asked:
    // the window's platform ends the process when it loses its display, and the FTP
    // service must not end with it.
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const bool display = HasDisplay() || (qpa && *qpa);
    const bool headless = !display || (service && SettingInt("ServiceWindow") != 1);
    if (headless)
        qInstallMessageHandler(QuietPlatformNotes);

    // A file-size limit must fail the write, not kill the process.
    ::signal(SIGXFSZ, SIG_IGN);
    // One allocator arena per connection thread keeps freed memory in every one of them.
    ::mallopt(M_ARENA_MAX, 4);

    UsePollEventDispatcher();
    std::unique_ptr<QCoreApplication> app;
    if (headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        auto gui = std::make_unique<QApplication>(argc, argv);
        gui->setQuitOnLastWindowClosed(false);
        app = std::move(gui);
    }
    app->setApplicationName("Borvane");
    app->setOrganizationName("Calvenor");

    // Interactive with a real display: message boxes. A service's window gets its boxes once
    // it exists, for the times it is shown.
    std::unique_ptr<IOperator> boxes;
    const bool offscreen = headless || (qpa && std::strcmp(qpa, "offscreen") == 0);
    if (!service && !offscreen) {
        boxes = std::make_unique<CQtOperator>();
        SetOperator(boxes.get());
    }

    CSingleInstance instance(kInstanceName, DirectoryOf(store.Path()));
    if (!instance.Error().empty()) {
        // Taken for another copy, this would leave without a word; nothing runs at all.
        Operator().Tell(instance.Error(), OperatorIcon::Error);
        return 1;
    }
    if (!instance.IsFirst()) {
        if (instance.SignalFirst(WM_SHOW_MAIN_WINDOW))
            std::fprintf(stderr, "Borvane is already running; its window was asked to show.\n");
        else
            std::fprintf(stderr, "Borvane is already running, but did not answer the request to show its window.\n");
        return 0;
    }

    CServiceRun run(service, "BORVANE");
    // The database: without it nothing can be served, so the program ends here;
    // the operator corrects Database, DBLogin and DBPassword and starts again.
    std::string error;
    if (!OpenDatabaseFromSettings(error)) {
        Operator().Tell("Missing or invalid database", OperatorIcon::Error);
        if (!error.empty())
            std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    struct DatabaseCloser {
        ~DatabaseCloser()
        {
            CloseSharedRecords();
            CloseDatabase();
        }
    } closer;
    try {
        OpenSharedRecords();
        CreateDomain("Default");
    } catch (const CDBException& e) {
        Operator().Tell("Missing or invalid database", OperatorIcon::Error);
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    LoadLogSwitches();
    // Like the database: a certificate or key that cannot be used stops the program here.
    TlsSetup tls;
    if (!LoadTlsSetup(tls, error)) {
        Operator().Tell(error, OperatorIcon::Error);
        return 1;
    }

    // With a cluster name the server is one instance of several on this database; joining is
    // refused on SQLite and for a name a live instance has.
    std::unique_ptr<CClusterMember> cluster;
    if (const std::string name = SettingString("ClusterName"); !name.empty()) {
        CClusterMember::Options options;
        options.cluster = name;
        options.instance = SettingString("InstanceName");
        if (options.instance.empty())
            options.instance = DefaultInstanceName(static_cast<unsigned>(SettingInt("Port")));
        options.heartbeat = std::chrono::milliseconds(SettingInt("ClusterHeartbeat"));
        try {
            cluster = std::make_unique<CClusterMember>(Database(), options);
        } catch (const CClusterRefusal& e) {
            Operator().Tell(e.what(), OperatorIcon::Error);
            return 1;
        }
        std::fprintf(stderr, "Borvane is instance \"%s\" of cluster \"%s\".\n", options.instance.c_str(), name.c_str());
    }
    CClusterScope clusterScope(cluster.get());

    int status = 0;
    if (headless) {
        CServerHost host(run, nullptr, ProcessOperator(), std::move(tls));
        // Nobody can fix the port here: a server that serves nothing ends, so that its
        // supervisor sees the failure (the reason is on standard error already).
        if (!host.Listening() || host.ImplicitTlsFailed())
            return 1;
        SayListening(host);
        // A second copy's request to show the window: there is none to show.
        CLiveCommands live(host);
        instance.Listen([](unsigned) {}, LiveHandler(live));
        CStopSignalWatcher stop([&host](int) { host.OnStopControl(); });
        run.ReportRunning();
        status = app->exec();
    } else {
        CMainFrame frame(run, !service && !offscreen, std::move(tls));
        // Interactively the operator can set another port on the settings sheet and start again.
        if (service && !frame.Host().Listening())
            return 1;
        SayListening(frame.Host());
        if (service && !offscreen) {
            boxes = std::make_unique<CShownWindowOperator>(frame);
            SetOperator(boxes.get());
        }
        CLiveCommands live(frame.Host());
        instance.Listen(
            [&frame](unsigned msg) {
                if (msg == WM_SHOW_MAIN_WINDOW)
                    frame.ShowFromOtherCopy();
            },
            LiveHandler(live));
        CStopSignalWatcher stop([&frame](int) { frame.Host().OnStopControl(); });
        if (!service)
            frame.show();
        run.ReportRunning();
        status = app->exec();
        if (service)
            SetOperator(nullptr);  // the window's boxes go with it
    }
    CMessageThread::WaitForAll();
    SetOperator(nullptr);
    SetSettingsStore(nullptr);
    return status;
}
