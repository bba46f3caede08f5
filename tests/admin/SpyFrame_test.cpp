// The spy window without a connection: the status pane's state and drawing, and the
// text pane's cap, fed through the window's own message target.
#include "admin/CappedText.h"
#include "admin/SpyFrame.h"
#include "admin/UserInfo.h"
#include "ftp/Messages.h"
#include "platform/MessageTarget.h"
#include "platform/Operator.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Feeds the spy window's panes the messages a session would send and checks the state, pixels and
// text that result. Spy builds such a message, with a number in lParam and a pointer to text that
// stays the caller's. CUserInfoState keeps mode, value and file name from one message to the next,
// so the order of Apply calls matters. The drawing tests apply messages to a CUserInfo and read a
// grabbed picture, while the text tests send through the frame's handle. Frames are built on
// thread 0, so no session is needed.
Message Spy(unsigned id, std::uintptr_t lParam = 0, const char* text = nullptr)
{
    Message m(id);
    m.lParam = lParam;
    m.data = text;
    return m;
}

// One row holds the messages applied in order to a fresh state and what its four getters must then
// return.
struct StateCase {
    const char* name;
    std::vector<Message> messages;
    TransferMode mode;
    std::int64_t value;
    std::string fileName;
    std::string valueText;
};

TEST(UserInfoState, MessagesDriveTheTransferState)
{
    const StateCase cases[] = {
        {"nothing yet", {}, TransferMode::Idle, 0, "", ""},
        {"download start", {Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip")}, TransferMode::Percentage, 0, "a.zip", "0%"},
        {"download progress",
         {Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip"), Spy(WM_SPY_DOWNLOAD_PROGRESS, 37)},
         TransferMode::Percentage,
         37,
         "a.zip",
         "37%"},
        {"upload start", {Spy(WM_SPY_UPLOAD_START, 0, "up.bin")}, TransferMode::Counting, 0, "up.bin", "0"},
        {"upload past 4 GiB",
         {Spy(WM_SPY_UPLOAD_START, 0, "up.bin"), Spy(WM_SPY_UPLOAD_PROGRESS, 5000000000u)},
         TransferMode::Counting,
         5000000000,
         "up.bin",
         "5000000000"},
        {"end keeps the name",
         {Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip"), Spy(WM_SPY_DOWNLOAD_PROGRESS, 100), Spy(WM_SPY_TRANSFER_END)},
         TransferMode::Idle,
         100,
         "a.zip",
         ""},
        {"a new start resets the value",
         {Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip"), Spy(WM_SPY_DOWNLOAD_PROGRESS, 80), Spy(WM_SPY_TRANSFER_END),
          Spy(WM_SPY_UPLOAD_START, 0, "b.txt")},
         TransferMode::Counting,
         0,
         "b.txt",
         "0"},
        {"progress after an overtaken end",
         {Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip"), Spy(WM_SPY_TRANSFER_END), Spy(WM_SPY_DOWNLOAD_PROGRESS, 12)},
         TransferMode::Percentage,
         12,
         "a.zip",
         "12%"},
        {"start without a name", {Spy(WM_SPY_UPLOAD_START)}, TransferMode::Counting, 0, "", "0"},
    };
    for (const auto& c : cases) {
        CUserInfoState s;
        for (const auto& m : c.messages)
            EXPECT_TRUE(s.Apply(m)) << c.name;
        EXPECT_EQ(s.Mode(), c.mode) << c.name;
        EXPECT_EQ(s.Value(), c.value) << c.name;
        EXPECT_EQ(s.FileName(), c.fileName) << c.name;
        EXPECT_EQ(s.ValueText(), c.valueText) << c.name;
    }
}

TEST(UserInfoState, OtherMessagesChangeNothing)
{
    CUserInfoState s;
    s.Apply(Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip"));
    // Apply returns false for a message that is not its own. The 55 and "x" are there so that a
    // wrongly applied message would show as a changed value or name.
    for (unsigned id : {unsigned(WM_SPY_TEXT), unsigned(WM_SPY_SESSION_ENDED), unsigned(WM_SPY_ATTACH), 0u})
        EXPECT_FALSE(s.Apply(Spy(id, 55, "x"))) << id;
    EXPECT_EQ(s.Mode(), TransferMode::Percentage);
    EXPECT_EQ(s.Value(), 0);
    EXPECT_EQ(s.FileName(), "a.zip");
}

TEST(UserInfoState, CaptionSplitsAtTheFirstColon)
{
    // The second caption has two colons: splitting at the last one would leave "21)" as the user.
    // A caption that starts with a colon gives an empty domain, and an empty caption leaves both
    // lines with their labels alone.
    struct {
        const char* caption;
        const char* domain;
        const char* user;
    } cases[] = {
        {"Default:alice (10.0.0.2)", "Domain: Default", "User: alice (10.0.0.2)"},
        {"Harbour:Anonymous (host:21)", "Domain: Harbour", "User: Anonymous (host:21)"},
        {":bob (1.2.3.4)", "Domain: ", "User: bob (1.2.3.4)"},
        {"", "Domain: ", "User: "},
    };
    for (const auto& c : cases) {
        CUserInfoState s;
        s.SetCaption(c.caption);
        EXPECT_EQ(s.DomainLine(), c.domain) << c.caption;
        EXPECT_EQ(s.UserLine(), c.user) << c.caption;
    }
}

// The pane is drawn and its pixels read back: the bar's edges and body for a value.
class UserInfoDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lowest pixel read is at 4h + 29, so a height of 120 holds it for fonts up to 22
        // pixels high.
        pane.resize(300, 120);
        // The bar's place is counted in text lines, so the tests measure the same application font
        // instead of fixing pixel rows.
        h = QFontMetrics(QApplication::font()).height();
    }
    QImage Draw() { return pane.grab().toImage(); }
    // An exact match: a blended or slightly different green does not count.
    static bool Green(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(0, 255, 0); }
    static int CountIn(const QImage& img, const QRect& r, QRgb colour)
    {
        // QRect's right() and bottom() are the last column and row inside it, so both loops
        // include them.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
    CUserInfo pane;
    int h = 0;
};

TEST_F(UserInfoDrawing, PercentageBarIsAsLongAsTheValue)
{
    pane.Apply(Spy(WM_SPY_DOWNLOAD_START, 0, "a.zip"));
    for (int value : {0, 1, 2, 3, 20, 100}) {
        pane.Apply(Spy(WM_SPY_DOWNLOAD_PROGRESS, static_cast<std::uintptr_t>(value)));
        QImage img = Draw();
        const int top = 4 * h + 8;
        EXPECT_TRUE(Green(img, 6, top + 20)) << value;  // left edge, always
        EXPECT_TRUE(Green(img, 7, top)) << value;
        EXPECT_TRUE(Green(img, value + 6, top + 1)) << value;            // top edge ends at value + 6
        EXPECT_FALSE(Green(img, std::max(value + 7, 8), top)) << value;  // the left edge is 2 wide
        EXPECT_FALSE(Green(img, 6, top - 1)) << value;
        EXPECT_FALSE(Green(img, 6, top + 21)) << value;
        if (value > 2) {
            EXPECT_TRUE(Green(img, 8, top + 2)) << value;
            EXPECT_TRUE(Green(img, value + 5, top + 19)) << value;
            EXPECT_FALSE(Green(img, value + 6, top + 19)) << value;
            EXPECT_FALSE(Green(img, value + 5, top + 20)) << value;
        } else {
            EXPECT_FALSE(Green(img, 8, top + 10)) << value;
        }
    }
}

TEST_F(UserInfoDrawing, OnlyPercentageModeDrawsABarAndIdleNoValue)
{
    // Shrunk by 4 on each side so that pixels along the rim are not counted as part of the text.
    const QRect inner = CUserInfo::ImageRect(h).adjusted(4, 4, -4, -4);
    pane.Apply(Spy(WM_SPY_UPLOAD_START, 0, "up.bin"));
    pane.Apply(Spy(WM_SPY_UPLOAD_PROGRESS, 4096));
    QImage counting = Draw();
    EXPECT_EQ(CountIn(counting, counting.rect(), qRgb(0, 255, 0)), 0);
    EXPECT_GT(CountIn(counting, inner, qRgb(255, 255, 255)), 0);  // the count, in white

    pane.Apply(Spy(WM_SPY_TRANSFER_END));
    QImage idle = Draw();
    EXPECT_EQ(CountIn(idle, idle.rect(), qRgb(0, 255, 0)), 0);
    // No white is left although the state still holds 4096: an idle pane has an empty value text.
    EXPECT_EQ(CountIn(idle, inner, qRgb(255, 255, 255)), 0);
}

// Texts go to the window as the session sends them: synchronously, through its handle.
class SpyPane : public ::testing::Test {
protected:
    void SendText(const std::string& text)
    {
        std::string sent = text;
        Message m(WM_SPY_TEXT);
        m.data = sent.c_str();
        ASSERT_TRUE(CMessageTarget::Send(frame.WindowHandle(), m));
        sent.assign(sent.size(), '#');  // the sender's memory is reused after the call
    }
    std::string Shown() const
    {
        auto* pane = frame.findChild<QPlainTextEdit*>();
        return pane ? pane->toPlainText().toStdString() : std::string("<no pane>");
    }
    static std::string WithoutCr(std::string s)
    {
        std::erase(s, '\r');
        return s;
    }
    CConsoleOperator op;
    CSpyFrame frame{op, 0};
};

TEST_F(SpyPane, KeepsTextsAndShowsThemAtTheEnd)
{
    frame.resize(300, 300);
    frame.show();
    std::string expected;
    // 120 lines overflow a window 300 pixels high, yet come to about 2330 characters, well under
    // the cap, so nothing may be dropped.
    for (int i = 0; i < 60; ++i) {
        std::string line = "200 NOOP command successful. " + std::to_string(i) + "\r\n";
        // The command and its line end go as two texts and must still end up on one line: a piece
        // does not start a line of its own.
        SendText("NOOP");
        SendText("\r\n");
        SendText(line);
        expected += "NOOP\r\n" + line;
    }
    EXPECT_EQ(frame.Text(), expected);
    EXPECT_EQ(Shown(), WithoutCr(expected));
    auto* bar = frame.findChild<QPlainTextEdit*>()->verticalScrollBar();
    // Without a range to scroll, the check below would hold with 0 on both sides.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(SpyPane, DropsTheFirst5000CharactersPast10000)
{
    const std::string first(kCappedTextLimit - 10, 'a');
    SendText(first);
    SendText(std::string(10, 'b'));  // exactly at the limit: kept whole
    EXPECT_EQ(frame.Text().size(), kCappedTextLimit);
    // Five more characters pass the limit. Of the 9990 a's 4990 stay, then come the 10 b's and
    // these 5, which makes 5005.
    SendText("xyz\r\n");
    std::string expected = first.substr(kCappedTextDrop) + std::string(10, 'b') + "xyz\r\n";
    EXPECT_EQ(frame.Text(), expected);
    EXPECT_EQ(Shown(), WithoutCr(expected));
}

TEST(SpyFrameAlone, StatusPaneShowsItsFileLineWhole)
{
    // In a child window as small as the area gives a new one by default.
    CConsoleOperator op;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    auto* frame = new CSpyFrame(op, 0);
    area.addSubWindow(frame);
    frame->show();
    QTest::qWait(50);  // laid out as the operator first sees it
    auto* split = frame->findChild<QSplitter*>();
    ASSERT_NE(split, nullptr);
    QWidget* pane = split->widget(0);  // the status pane, above the text
    const int h = QFontMetrics(QApplication::font()).height();
    // The file name is the last line: it starts at 4h + 34 and is h high.
    EXPECT_GE(pane->height(), 4 * h + 34 + h) << "font height " << h;
}

TEST(SpyFrameAlone, OpeningOnAThreadThatIsGoneOpensNothing)
{
    CConsoleOperator op;
    CSpyFrame frame(op, 0);
    EXPECT_FALSE(frame.Attach());
    EXPECT_EQ(frame.Thread(), 0u);
}

}  // namespace
