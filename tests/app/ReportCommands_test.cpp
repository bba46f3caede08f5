// The Reports commands through the real main window, its options window and the file dialog
// of its browse button: the name limit applies to the name chosen, and the wait cursor shows
// only while the report is written.
#include "admin/MenuCommands.h"
#include "platform/ServiceControl.h"
#include "tests/app/FrameFixture.h"
#include "upkeep/QtReportShell.h"
#include "upkeep/ReportOptionsDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace {

using ReportCommands = FrameTest;

// The window's own shell; only the viewer is replaced, to see what it is given.
class CWatchedShell : public CQtReportShell {
public:
    using CQtReportShell::CQtReportShell;
    bool View(const std::string& path) override
    {
        viewed.push_back(path);
        busyAtView = QApplication::overrideCursor() != nullptr;
        return true;
    }
    std::vector<std::string> viewed;
    bool busyAtView = true;
};

TEST_F(ReportCommands, NameLimitAndWaitCursor)
{
    const std::string folder = dir + "/a-rather-long-folder-name-for-the-reports";
    std::filesystem::create_directory(folder);
    const struct {
        int command;
        std::string typed;
        std::string written;
    } cases[] = {
        {Command::FileReport, "File Report.txt", "File Report.txt"},
        {Command::TreeReport, std::string(60, 't'), std::string(50, 't')},
        {Command::UserReport, std::string(60, 'u'), std::string(60, 'u')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CServiceRun run(false, "BORVANE");
        CMainFrame frame(run);
        auto shell = std::make_unique<CWatchedShell>(&frame);
        CWatchedShell* watched = shell.get();
        frame.SetReportShell(std::move(shell));
        bool answered = false, busyInDialog = false;
        int step = 0;   // the options window, its file dialog, the options window again
        QTimer answer;  // ends with the case, so it never outlives what it touches
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal)
                busyInDialog = busyInDialog || QApplication::overrideCursor() != nullptr;
            auto* options = qobject_cast<CReportOptionsDialog*>(modal);
            if (step == 0 && options) {
                // Clicked once this tick has returned: its file dialog has an event loop of its own.
                QMetaObject::invokeMethod(options->findChild<QPushButton*>("browse"), &QPushButton::click,
                                          Qt::QueuedConnection);
                step = 1;
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); step == 1 && dialog) {
                // Typed into its name field, as a user does: selectFile() would race the
                // dialog's own loading of the folder it opened in.
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(QString::fromStdString(folder + "/" + c.typed));
                static_cast<QDialog*>(dialog)->accept();  // as the Save button does
                step = 2;
            } else if (step == 2 && options) {
                answered = options->findChild<QLineEdit*>("output")->text().toStdString() == folder + "/" + c.written;
                answer.stop();
                options->accept();
            }
        });
        answer.start();
        frame.OnCommand(c.command);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(busyInDialog) << "the wait cursor over the options or the file dialog";
        EXPECT_EQ(watched->viewed, std::vector<std::string>{folder + "/" + c.written});
        EXPECT_FALSE(watched->busyAtView);
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.written));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
