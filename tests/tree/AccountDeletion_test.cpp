// Deleting domains, groups, users and links: the questions, the refusals, and which rows go.
#include "tests/tree/DeletionFixture.h"
#include "tests/tree/TempFolder.h"

#include <functional>

namespace {

// The fixture supplies cascades, the object under test, and op, which stands in for the operator:
// it hands out the replies in answers and records questions in asked and plain messages in told.
class AccountDeletionTest : public DeletionTest {};

void AddSiteRight(std::int32_t group, std::int32_t site, std::int32_t domain)
{
    ExecuteSql(SqlFormat("insert into `site list` (`group id`, `site id`, `domain id`) values (%d, %d, %d)", group,
                         site, domain));
}

// Adds a log row naming the user and file, so a test can see whether the log outlives them.
void AddLogRow(std::int32_t user, std::int32_t file)
{
    CDBLog log;
    log.Open();
    log.AddNew();
    log.m_UserID = user;
    log.m_FileID = file;
    log.m_ActionID = 2;
    log.m_IP = "127.0.0.1";
    log.Update();
}

// Reads the group from the database afresh; -1 means that the user's row is gone.
std::int32_t UserGroup(std::int32_t user)
{
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", user);
    u.Open();
    return u.IsEOF() ? -1 : u.m_Group.Value();
}

// One kind of deletion and its expected question. run starts the deletion, decline is the reply
// given, and stillThere looks in the database for the rows that must have survived.
struct DeclinedCase {
    const char* what;
    std::function<bool(CDeletionCascades&, const DomainWorld&)> run;
    const char* question;
    OperatorButtons buttons;
    OperatorAnswer defaultAnswer;
    OperatorAnswer decline;
    std::function<bool(const DomainWorld&)> stillThere;
};

TEST_P(AccountDeletionTest, EachQuestionDeclinedChangesNothing)
{
    const DomainWorld w = BuildDomain("alpha");
    // With her root, docs and readme this link makes four entries owned by alice, the number the
    // user case below counts.
    const std::int32_t link = AddEntry(w.domain, w.alice, w.staff, w.aliceRoot, "to-docs", true, 0, w.docs);
    // Only the domain question has No as its default. The link question offers Ok and Cancel, so
    // it is declined with Cancel.
    const DeclinedCase cases[] = {
        {"domain", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteDomain(w.domain); },
         "EXTREME WARNING! This will delete all database records related to the domain.  Physical files will not "
         "be deleted.  Are you really sure?",
         OperatorButtons::YesNo, OperatorAnswer::No, OperatorAnswer::No,
         [](const DomainWorld& w) {
             // The three users are alice, the anonymous user and the system user.
             return CountRows<CDBHome>(SqlFormat("id=%d", w.domain)) == 1 &&
                    CountRows<CDBUser>(SqlFormat("domain=%d", w.domain)) == 3;
         }},
        {"group", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteGroup(w.staff); },
         "Deleting group.  Users will be assigned to the system group. Are you sure you want to do this?",
         OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorAnswer::No,
         [](const DomainWorld& w) {
             // Checking alice's group as well shows that members are not moved before the operator
             // has agreed.
             return CountRows<CDBGroup>(SqlFormat("id=%d", w.staff)) == 1 && UserGroup(w.alice) == w.staff;
         }},
        {"user", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteUser(w.alice); },
         "Deleting User.  File records will be deleted, but the files will be left and must be deleted manually.  "
         "Are you sure you want to do this?",
         OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorAnswer::No,
         [](const DomainWorld& w) {
             return CountRows<CDBUser>(SqlFormat("id=%d", w.alice)) == 1 &&
                    CountRows<CDBFile>(SqlFormat("userid=%d", w.alice)) == 4;
         }},
        {"link", [link](CDeletionCascades& c, const DomainWorld&) { return c.DeleteLink(link); },
         "Really delete the link?", OperatorButtons::OkCancel, OperatorAnswer::Ok, OperatorAnswer::Cancel,
         [link](const DomainWorld&) { return FileRowExists(link); }},
    };
    for (const DeclinedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Questions are cleared for each case because exactly one is expected. Messages are not:
        // told must still be empty after the whole loop.
        op.asked.clear();
        op.answers = {c.decline};
        EXPECT_FALSE(c.run(cascades, w));
        // Must be an ASSERT, since the lines below read asked[0].
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].text, c.question);
        EXPECT_EQ(op.asked[0].buttons, c.buttons);
        EXPECT_EQ(op.asked[0].defaultAnswer, c.defaultAnswer);
        EXPECT_EQ(op.asked[0].icon, OperatorIcon::Question);
        EXPECT_TRUE(c.stillThere(w));
    }
    EXPECT_TRUE(op.told.empty());
}

// Like DeclinedCase, but the deletion must stop with a message and no question.
struct RefusalCase {
    const char* what;
    std::function<bool(CDeletionCascades&, const DomainWorld&)> run;
    const char* message;
    std::function<bool(const DomainWorld&)> stillThere;
};

TEST_P(AccountDeletionTest, ReservedRecordsAreRefusedBeforeAnyQuestion)
{
    // The domain has to be called exactly "Default" to be refused; a later test deletes one called
    // "default".
    const DomainWorld w = BuildDomain("Default");
    const RefusalCase cases[] = {
        {"the default domain", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteDomain(w.domain); },
         "Cannot delete the default domain.",
         [](const DomainWorld& w) { return CountRows<CDBHome>(SqlFormat("id=%d", w.domain)) == 1; }},
        {"the system group", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteGroup(w.systemGroup); },
         "Can't delete the system group.",
         [](const DomainWorld& w) { return CountRows<CDBGroup>(SqlFormat("id=%d", w.systemGroup)) == 1; }},
        {"the anonymous user", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteUser(w.anonymous); },
         "Can't delete the anonymous or system user.",
         [](const DomainWorld& w) {
             return CountRows<CDBUser>(SqlFormat("id=%d", w.anonymous)) == 1 &&
                    CountRows<CDBFile>(SqlFormat("userid=%d", w.anonymous)) == 1;
         }},
        {"the system user", [](CDeletionCascades& c, const DomainWorld& w) { return c.DeleteUser(w.systemUser); },
         "Can't delete the anonymous or system user.",
         [](const DomainWorld& w) { return CountRows<CDBUser>(SqlFormat("id=%d", w.systemUser)) == 1; }},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case expects exactly one message, so old ones are dropped. asked is left alone, as
        // it must stay empty throughout.
        op.told.clear();
        op.answers = {OperatorAnswer::Yes};  // would agree, were it asked
        EXPECT_FALSE(c.run(cascades, w));
        EXPECT_EQ(op.told, std::vector<std::string>{c.message});
        EXPECT_TRUE(op.asked.empty());
        EXPECT_TRUE(c.stillThere(w));
    }
}

TEST_P(AccountDeletionTest, DomainGoesWithItsUsersFilesGroupsAndRightsOnly)
{
    CTempFolder disk;
    const DomainWorld doomed = BuildDomain("default");  // not "Default": names compare with case
    const DomainWorld other = BuildDomain("beta");
    // Both domains get the same extra rows, so a delete that forgot to filter by domain would show
    // up in the counts for "beta".
    for (const DomainWorld* w : {&doomed, &other}) {
        AddSiteRight(w->staff, 3, w->domain);
        AddSiteRight(w->systemGroup, 4, w->domain);
        AddLogRow(w->alice, w->readme);
    }
    // One rule with default values, enough to see below that block rules outlive their domain.
    SaveBlockRules(doomed.domain, {BlockRule{}});
    // A mapped folder: deleting a domain never touches the disk.
    ExecuteSql(
        SqlFormat("update files set path='%s' where id=%d", SqlEscape(disk.Folder("docs")).c_str(), doomed.docs));
    disk.File("docs/readme.txt");

    // Counts in this order: users, file entries, groups, site rights.
    auto count = [](std::int32_t domain) {
        return std::vector<long>{CountRows<CDBUser>(SqlFormat("domain=%d", domain)),
                                 CountRows<CDBFile>(SqlFormat("domain=%d", domain)),
                                 CountRows<CDBGroup>(SqlFormat("domain=%d", domain)),
                                 CountRows<CDBSiteList>(SqlFormat("`domain id`=%d", domain))};
    };
    const std::vector<long> otherBefore = count(other.domain);
    // Makes sure there is something to delete, as the zeros expected later would otherwise prove
    // nothing. The two site rights are those added above.
    ASSERT_EQ(count(doomed.domain), (std::vector<long>{3, 5, 2, 2}));

    op.answers = {OperatorAnswer::Yes};
    EXPECT_TRUE(cascades.DeleteDomain(doomed.domain));

    EXPECT_EQ(CountRows<CDBHome>(SqlFormat("id=%d", doomed.domain)), 0);
    EXPECT_EQ(count(doomed.domain), (std::vector<long>{0, 0, 0, 0}));
    EXPECT_EQ(CountRows<CDBHome>(SqlFormat("id=%d", other.domain)), 1);
    EXPECT_EQ(count(other.domain), otherBefore);
    // Block rules and log rows are kept even though the domain and user they name are gone. The
    // log total of 2 is one row for each domain's alice.
    EXPECT_EQ(CountRows<CDBBlock>(SqlFormat("domain=%d", doomed.domain)), 1);
    EXPECT_EQ(CountRows<CDBLog>(SqlFormat("userid=%d", doomed.alice)), 1);
    EXPECT_EQ(CountRows<CDBLog>(""), 2);
    EXPECT_TRUE(disk.Exists("docs/readme.txt"));
    EXPECT_TRUE(op.told.empty());
}

TEST_P(AccountDeletionTest, GroupMembersMoveToTheSystemGroupAndSharedDirectoriesKeepTheGroup)
{
    const DomainWorld w = BuildDomain("alpha");
    const DomainWorld other = BuildDomain("beta");
    // bob joins alice in the doomed group, while carol in "guests" shows that only members of that
    // group are moved.
    const std::int32_t bob = AddUser(w.domain, w.staff, "bob");
    const std::int32_t guests = AddGroup(w.domain, "guests");
    const std::int32_t carol = AddUser(w.domain, guests, "carol");
    // Owned by the system user and not by a member, so it shows what happens to entries that
    // merely carry the group.
    const std::int32_t shared = AddEntry(w.domain, w.systemUser, w.staff, 0, "shared", true, -1);
    AddSiteRight(w.staff, 3, w.domain);

    op.answers = {OperatorAnswer::Yes};
    EXPECT_TRUE(cascades.DeleteGroup(w.staff));

    EXPECT_EQ(CountRows<CDBGroup>(SqlFormat("id=%d", w.staff)), 0);
    EXPECT_EQ(UserGroup(w.alice), w.systemGroup);
    EXPECT_EQ(UserGroup(bob), w.systemGroup);
    EXPECT_EQ(UserGroup(carol), guests);
    EXPECT_EQ(UserGroup(other.alice), other.staff);
    CDBFile dir;
    ASSERT_TRUE(dir.OpenById(shared));
    // The entry keeps the id of a group that no longer exists; only users are reassigned.
    EXPECT_EQ(dir.m_GroupID, w.staff);
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("groupid=%d", w.staff)), 4);  // alice's tree and the shared one
    // The site right stays behind too, unlike in a domain deletion, which removes the rights of
    // its groups.
    EXPECT_EQ(CountRows<CDBSiteList>(SqlFormat("`group id`=%d", w.staff)), 1);
    // Ids left dangling like this are looked up later, so the name lookup must cope with a missing
    // group.
    EXPECT_EQ(GetGroupName(w.staff), "<Unknown>");
}

TEST_P(AccountDeletionTest, UserTakesEveryEntryItOwnsAndLeavesOthersBelow)
{
    const DomainWorld w = BuildDomain("alpha");
    const std::int32_t bob = AddUser(w.domain, w.staff, "bob");
    const std::int32_t bobRoot = AddRoot(w.domain, bob, w.staff);
    // Ownership and place are crossed on purpose: alice owns two entries inside bob's root, and
    // bob owns one inside alice's docs. Deletion must go by owner, not by position in the tree.
    const std::int32_t gift = AddEntry(w.domain, w.alice, w.staff, bobRoot, "gift.txt", false, 3);
    const std::int32_t link = AddEntry(w.domain, w.alice, w.staff, bobRoot, "alice-docs", true, 0, w.docs);
    const std::int32_t bobsFile = AddEntry(w.domain, bob, w.staff, w.docs, "bobs.txt", false, 4);

    op.answers = {OperatorAnswer::Yes};
    EXPECT_TRUE(cascades.DeleteUser(w.alice));

    EXPECT_EQ(CountRows<CDBUser>(SqlFormat("id=%d", w.alice)), 0);
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("userid=%d", w.alice)), 0);
    for (std::int32_t gone : {w.aliceRoot, w.docs, w.readme, gift, link})
        EXPECT_FALSE(FileRowExists(gone)) << gone;
    // bob's root stays although both entries placed in it above are gone.
    EXPECT_TRUE(FileRowExists(bobRoot));
    CDBFile left;
    // bob's file survives the loss of the directory above it. The ASSERT guards the read of its
    // parent.
    ASSERT_TRUE(left.OpenById(bobsFile));
    EXPECT_EQ(left.m_Parent, w.docs);  // a Parent that no longer exists
    EXPECT_EQ(CountRows<CDBUser>(SqlFormat("id=%d", bob)), 1);
}

TEST_P(AccountDeletionTest, LinkGoesAndItsTargetStays)
{
    const DomainWorld w = BuildDomain("alpha");
    // The last argument is the id of the entry the link points to.
    const std::int32_t link = AddEntry(w.domain, w.alice, w.staff, w.aliceRoot, "to-docs", true, 0, w.docs);

    op.answers = {OperatorAnswer::Ok};
    EXPECT_TRUE(cascades.DeleteLink(link));

    EXPECT_FALSE(FileRowExists(link));
    // Both the target and the file below it must remain: deleting a link removes its own row and
    // does not follow it.
    EXPECT_TRUE(FileRowExists(w.docs));
    EXPECT_TRUE(FileRowExists(w.readme));
}

TEST_P(AccountDeletionTest, GoneRowsAreNotAskedAbout)
{
    // No rows have this id. The result is false as for a refusal, but without a message, and no
    // answer is prepared because none should be needed.
    EXPECT_FALSE(cascades.DeleteDomain(4242));
    EXPECT_FALSE(cascades.DeleteGroup(4242));
    EXPECT_FALSE(cascades.DeleteUser(4242));
    EXPECT_TRUE(op.asked.empty());
    EXPECT_TRUE(op.told.empty());
}

// TEST_P bodies run only through an instantiation of their suite, so the tests above depend on
// this line.
INSTANTIATE_ON_BOTH_ENGINES(AccountDeletionTest);

}  // namespace
