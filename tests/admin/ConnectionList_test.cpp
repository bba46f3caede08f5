/*
 * Drives a CConnectionList with thread messages and cluster rows and checks its entries, their
 * order and the listener calls. Local sessions come in through Add(), change through Apply() and
 * leave on WM_CONNECTION_CLOSED; remote ones are handed to SyncRemote() as a whole list, from
 * which it works out what was added, renamed or removed. Find() and the listeners serve both
 * kinds, while Threads() and Size() leave the remote ones out.
 */
#include "admin/ConnectionList.h"
#include "ftp/Messages.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The thread travels in lParam for WM_CONNECTION_CLOSED and in wParam for the other messages.
// Without text, m.text stays as the Message was built, which is how a step asks for the activity
// to be cleared.
Message Msg(unsigned id, Handle thread, const char* text = nullptr)
{
    Message m(id);
    if (id == WM_CONNECTION_CLOSED)
        m.lParam = thread;
    else
        m.wParam = thread;
    if (text)
        m.text = text;
    return m;
}

TEST(ConnectionList, MessagesUpdateTheirEntryOnly)
{
    CConnectionList list;
    std::vector<std::pair<Handle, CConnectionList::Column>> changes;
    list.SetChangeListener(
        [&](const ConnectionEntry& e, CConnectionList::Column c) { changes.emplace_back(e.thread, c); });
    list.Add(1, "Default", "09:00:00 12/21/26");
    list.Add(2, "Second", "09:00:01 12/21/26");
    ASSERT_EQ(list.Threads(), (std::vector<Handle>{2, 1}));  // newest first
    const ConnectionEntry* fresh = list.Find(2);
    EXPECT_EQ(fresh->userName, "<unknown>");
    EXPECT_EQ(fresh->domain, "Second");
    EXPECT_TRUE(fresh->activity.empty());
    EXPECT_EQ(fresh->uploads + fresh->downloads, 0);

    // changed is the expected result of Apply(): true when the thread has an entry. Thread 1 gets
    // two downloads and one upload, so its counters end at 2 and 1; the upload has no text and
    // leaves "RETR small.txt" standing.
    struct Step {
        Message msg;
        bool changed;
    } steps[] = {
        {Msg(WM_CONNECTION_USER, 1, "Anon 127.0.0.1"), true},
        {Msg(WM_CONNECTION_DOWNLOAD, 1, "big.iso"), true},
        {Msg(WM_CONNECTION_DOWNLOAD, 1, "small.txt"), true},
        {Msg(WM_CONNECTION_UPLOAD, 1), true},
        {Msg(WM_CONNECTION_ACTION, 2, "STOR up/x"), true},
        {Msg(WM_CONNECTION_ACTION, 2), true},           // no text: cleared
        {Msg(WM_CONNECTION_USER, 99, "ghost"), false},  // no such thread
        {Msg(WM_CONNECTION_CLOSED, 99), false},
    };
    for (auto& s : steps)
        EXPECT_EQ(list.Apply(s.msg), s.changed) << s.msg.id;

    const ConnectionEntry* a = list.Find(1);
    EXPECT_EQ(a->userName, "Anon 127.0.0.1");
    EXPECT_EQ(a->downloads, 2);
    EXPECT_EQ(a->uploads, 1);
    EXPECT_EQ(a->activity, "RETR small.txt");
    EXPECT_TRUE(list.Find(2)->activity.empty());
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), (std::pair<Handle, CConnectionList::Column>{1, CConnectionList::Column::Name}));

    std::vector<Handle> removed;
    list.SetRemoveListener([&](Handle h) { removed.push_back(h); });
    EXPECT_TRUE(list.Apply(Msg(WM_CONNECTION_CLOSED, 1)));
    EXPECT_EQ(removed, std::vector<Handle>{1});
    EXPECT_EQ(list.Threads(), std::vector<Handle>{2});
}

TEST(ConnectionList, AcceptedTimeIsTimeThenDate)
{
    // "%X %x" in the C locale: HH:MM:SS MM/DD/YY.
    EXPECT_TRUE(std::regex_match(ConnectionTimeNow(), std::regex(R"(\d\d:\d\d:\d\d \d\d/\d\d/\d\d)")))
        << ConnectionTimeNow();
}

}  // namespace

namespace {

// Domain and time are fixed, so two rows with the same three arguments are equal from one read to
// the next.
RemoteConnection Remote(const char* instance, int id, const char* user)
{
    return {instance, id, user, "Default", "09:00:00 12/21/26"};
}

}  // namespace

// Other instances' sessions come and go with each read of the cluster's rows, through the same
// listeners as our own, and never count as ours: the exit waits only for our threads.
TEST(ConnectionList, RemoteRowsFollowTheClusterAndStayApartFromOurs)
{
    CConnectionList list;
    std::vector<Handle> added, removed;
    std::vector<std::string> renamed;
    list.SetAddListener([&](const ConnectionEntry& e) { added.push_back(e.thread); });
    list.SetRemoveListener([&](Handle h) { removed.push_back(h); });
    list.SetChangeListener([&](const ConnectionEntry& e, CConnectionList::Column) { renamed.push_back(e.userName); });
    list.Add(7, "Default", "09:00:00 12/21/26");
    // Add() reports thread 7 to the add listener as well; dropping it leaves the remote rows to be
    // counted.
    added.clear();

    list.SyncRemote({Remote("b", 12, "bob"), Remote("c", 12, "<unknown>")});  // the same id on two instances
    ASSERT_EQ(added.size(), 2u);
    EXPECT_TRUE(added[0] >= CConnectionList::kFirstRemoteHandle && added[1] >= CConnectionList::kFirstRemoteHandle);
    EXPECT_NE(added[0], added[1]);
    EXPECT_EQ(list.Threads(), (std::vector<Handle>{7}));
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.AllHandles().size(), 3u);
    ASSERT_EQ(list.RemoteEntries().size(), 2u);
    EXPECT_EQ(list.RemoteEntries().front().instance, "b");  // newest (first given) first
    // The handle is taken while the user is still "<unknown>" and must stay good after the login,
    // so an entry is matched by instance and id, not by user name.
    const Handle carol = list.RemoteEntries().back().thread;
    EXPECT_EQ(list.Find(carol)->remoteId, 12);

    // The same rows again change nothing; a login shows; a row gone goes.
    added.clear();
    list.SyncRemote({Remote("b", 12, "bob"), Remote("c", 12, "<unknown>")});
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(renamed.empty());
    list.SyncRemote({Remote("c", 12, "carol")});
    EXPECT_EQ(renamed, (std::vector<std::string>{"carol"}));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(list.RemoteEntries().size(), 1u);
    EXPECT_EQ(list.Find(carol)->userName, "carol");

    // A thread message for a remote handle changes nothing.
    EXPECT_FALSE(list.Apply(Msg(WM_CONNECTION_USER, carol, "forged")));
    // An empty read drops the remaining remote entry but not thread 7, hence Empty() is false.
    list.SyncRemote({});
    EXPECT_TRUE(list.RemoteEntries().empty());
    EXPECT_EQ(list.Find(carol), nullptr);
    EXPECT_FALSE(list.Empty());
}
