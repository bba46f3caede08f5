// The operator's message boxes offscreen: which button Enter takes, and in service mode
// whether the window's boxes or standard error carry a question, by whether it is shown.
#include "admin/QtOperator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Answers the next message box that opens: notes its text and presses Enter on it.
class BoxWatcher {
public:
    BoxWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.push_back(box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }
    std::vector<std::string> texts;

private:
    QTimer m_timer;  // ends with the watcher, so it never outlives what it touches
};

// Standard error of the calling code, captured through a pipe.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        if (::pipe(m_pipe) == 0)
            ::dup2(m_pipe[1], 2);
    }
    std::string Take()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        ::close(m_pipe[1]);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = ::read(m_pipe[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        ::close(m_pipe[0]);
        return out;
    }

private:
    int m_saved = -1;
    int m_pipe[2] = {-1, -1};
};

TEST(QtOperatorBoxes, EnterTakesTheDefaultTheCallerGives)
{
    struct Case {
        OperatorButtons buttons;
        OperatorAnswer dflt;
    } cases[] = {
        {OperatorButtons::OkCancel, OperatorAnswer::Ok},
        {OperatorButtons::OkCancel, OperatorAnswer::Cancel},
        {OperatorButtons::YesNo, OperatorAnswer::Yes},
        {OperatorButtons::YesNo, OperatorAnswer::No},
    };
    CQtOperator op;
    for (const auto& c : cases) {
        BoxWatcher watcher;
        EXPECT_EQ(op.Ask("Really?", c.buttons, c.dflt, OperatorIcon::Question), c.dflt);
        EXPECT_EQ(watcher.texts, std::vector<std::string>{"Really?"});
    }
}

TEST(QtOperatorBoxes, EachIconIsOurOwnPictureNotTheStyles)
{
    struct Case {
        OperatorIcon icon;
        QMessageBox::Icon theirs;
    } cases[] = {
        {OperatorIcon::Information, QMessageBox::Information},
        {OperatorIcon::Warning, QMessageBox::Warning},
        {OperatorIcon::Error, QMessageBox::Critical},
        {OperatorIcon::Question, QMessageBox::Question},
    };
    std::vector<QImage> seen;
    for (const Case& c : cases) {
        QImage shown, standard;
        int metric = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            metric = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
            QMessageBox plain(c.theirs, "", "");
            standard = plain.iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer.start();
        CQtOperator().Tell("Something to say.", c.icon);
        SCOPED_TRACE(static_cast<int>(c.icon));
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(metric, metric));
        EXPECT_NE(shown, standard);
        for (const QImage& other : seen)
            EXPECT_NE(shown, other);
        seen.push_back(shown);
    }
}

TEST(ShownWindowOperator, BoxesWhileTheWindowIsShownStandardErrorWhileHidden)
{
    QMainWindow window;  // a service's window: created hidden
    CShownWindowOperator op(window);
    {
        BoxWatcher watcher;
        StderrCapture err;
        EXPECT_EQ(op.Ask("Clear it?", OperatorButtons::OkCancel, OperatorAnswer::Cancel, OperatorIcon::Question),
                  OperatorAnswer::Cancel);
        op.Tell("Refused while hidden.", OperatorIcon::Warning);
        EXPECT_EQ(err.Take(), "Clear it?\nRefused while hidden.\n");
        EXPECT_TRUE(watcher.texts.empty());
    }

    window.show();  // a second copy asked for it
    {
        BoxWatcher watcher;
        StderrCapture err;
        // Enter on the box gives OK, which the hidden window's default would not.
        EXPECT_EQ(op.Ask("Clear it?", OperatorButtons::OkCancel, OperatorAnswer::Ok, OperatorIcon::Question),
                  OperatorAnswer::Ok);
        op.Tell("Refused while shown.", OperatorIcon::Warning);
        const std::string printed = err.Take();  // the offscreen platform's own notes may be there
        EXPECT_EQ(printed.find("Clear it?"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Refused"), std::string::npos) << printed;
        EXPECT_EQ(watcher.texts, (std::vector<std::string>{"Clear it?", "Refused while shown."}));
    }

    window.hide();  // closed by the operator: hidden again
    BoxWatcher watcher;
    StderrCapture err;
    op.Tell("Hidden again.", OperatorIcon::Information);
    EXPECT_EQ(err.Take(), "Hidden again.\n");
    EXPECT_TRUE(watcher.texts.empty());
}

// A Tell from a connection thread while the window is shown reaches a box on the window thread.
TEST(ShownWindowOperator, TellFromAnotherThreadWhileShownOpensABox)
{
    QMainWindow window;
    CShownWindowOperator op(window);
    window.show();
    BoxWatcher watcher;
    std::thread([&] { op.Tell("From a session.", OperatorIcon::Error); }).join();
    QElapsedTimer t;
    t.start();
    while (watcher.texts.empty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(watcher.texts, std::vector<std::string>{"From a session."});
}

}  // namespace
