// Adding, editing and deleting accounts through the real record layer, on both engines.
#include "tests/accounts/AccountsFixture.h"

#include "accounts/PasswordField.h"
#include "accounts/PasswordHash.h"
#include "accounts/UserAdmin.h"
#include "accounts/UserRows.h"
#include "db/Dialect.h"

#include <gtest/gtest.h>

namespace {

// Connects AddUser, EditUser and EditUserRoot to the scripted sheet and to lists of what they
// called. The tests then read the stored rows back, so they check the record layer and not just
// the returned values.
class UserAdmin : public AccountsTest {
protected:
    UserAdminSeams Seams()
    {
        UserAdminSeams s(op);
        s.sheet = &sheet;
        // `groupPick` is read when the picker is called, so a test can change it between commands.
        // 0 stands for a declined picker.
        s.pickGroup = [this](std::int32_t d) {
            pickedFor.push_back(d);
            return groupPick;
        };
        s.editEntryProperties = [this](std::int32_t entry, std::string&) { entriesEdited.push_back(entry); };
        s.userAdded = [this](std::int32_t id) { added.push_back(id); };
        return s;
    }
    // Adds through the sheet with the login typed as given and the other fields edited by `more`.
    std::int32_t Add(const std::string& typed, CScriptedUserSheet::Edit more = {})
    {
        // The login is set first and `more` runs after it, so `more` sees the typed login and may
        // replace it.
        sheet.edits.push_back([typed, more](UserSheetValues& v) {
            v.login = typed;
            if (more)
                more(v);
        });
        // Domain and group are both given, so neither picker is opened; the tests of the pickers
        // call AddUser with zeros themselves.
        return AddUser(domain, systemGroup, Seams());
    }
    // Looks the login up within the test's domain and gives 0 when there is none. The text is
    // compared as stored, so pass the normalised form: "bob", not "Bob Smith".
    std::int32_t Find(const std::string& login)
    {
        CDBUser u;
        u.m_strFilter = SqlFormat("domain=%d and login='%s'", domain, SqlEscape(login).c_str());
        u.Open();
        return u.IsEOF() ? 0 : u.m_ID.Value();
    }

    CScriptedUserSheet sheet;
    std::int32_t groupPick = 0;
    std::vector<std::int32_t> pickedFor, entriesEdited, added;
};

TEST_P(UserAdmin, NewAccountTakesTheDefaultsAndARootOthersCannotRead)
{
    const std::int32_t id = Add("Bob Smith", [](UserSheetValues& v) { v.password = "Secret"; });
    ASSERT_NE(id, 0);
    EXPECT_EQ(added, std::vector<std::int32_t>{id});
    // The values as the sheet received them, before the scripted edit, so these are the defaults
    // for a new account.
    const UserSheetValues& shown = sheet.shown.at(0);
    EXPECT_EQ(shown.lastOn, FormatLastOn(0));
    EXPECT_EQ(shown.password, "") << "no placeholder without a stored password";
    EXPECT_EQ(shown.startDirectory, "/");
    EXPECT_EQ(shown.maxUsers, 1);
    EXPECT_TRUE(shown.deleteOwn && shown.overwriteOwn && shown.renameOwn);
    // Checked first because -1 means no group is selected and `at` would throw on it.
    ASSERT_GE(shown.groupIndex, 0);
    EXPECT_EQ(shown.groups.at(shown.groupIndex).name, "system");

    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", id);
    u.Open();
    ASSERT_FALSE(u.IsEOF());
    EXPECT_EQ(u.m_Login.Value(), "bob");
    EXPECT_EQ(u.m_LastOn.Value(), 0);
    EXPECT_EQ(u.m_Group.Value(), systemGroup);
    EXPECT_EQ(u.m_Domain.Value(), domain);
    EXPECT_EQ(u.m_MaxUsers.Value(), 1);
    EXPECT_FALSE(u.m_Locked.Value());
    EXPECT_FALSE(u.m_SessionLimit.Value());
    EXPECT_TRUE(IsPasswordHash(u.m_Password.Value()));
    // Typed as "Secret" and matched as "secret": case does not count in passwords.
    EXPECT_TRUE(PasswordMatches(u.m_Password.Value(), "secret"));

    CDBFile root;
    // The account's root is a files row of its own: owned by the new user, a directory, and with
    // parent 0.
    ASSERT_TRUE(root.OpenById(u.m_RootDirectory.Value()));
    EXPECT_EQ(root.m_UserID.Value(), id);
    EXPECT_EQ(root.m_Parent.Value(), 0);
    EXPECT_TRUE(root.m_Directory.Value());
    EXPECT_FALSE(root.m_OtherRead.Value());
    EXPECT_FALSE(root.m_OtherExecute.Value());
    CDBFile anonRoot;
    CDBUser anon;
    anon.m_strFilter = SqlFormat("id=%d", GetAnonymousUserId(domain));
    anon.Open();
    ASSERT_TRUE(anonRoot.OpenById(anon.m_RootDirectory.Value()));
    // The anonymous user's root in the same domain is open to others, so the closed root above
    // belongs to the added account and is not how all roots are made.
    EXPECT_TRUE(anonRoot.m_OtherRead.Value() && anonRoot.m_OtherExecute.Value());
}

TEST_P(UserAdmin, ASecondLoginThatNormalisesTheSameIsRefused)
{
    ASSERT_NE(Add("Bob Smith"), 0);
    CDBUser all;
    // Taken after the first add. "Bob Smith" and "BOB" both become "bob", so the second must leave
    // this count unchanged.
    const long before = CountRows(all, SqlFormat("domain=%d", domain));
    EXPECT_EQ(Add("BOB"), 0);
    EXPECT_EQ(op.told, std::vector<std::string>{"A user by this name already exists."});
    EXPECT_EQ(CountRows(all, SqlFormat("domain=%d", domain)), before);
    EXPECT_EQ(added.size(), 1u);
}

TEST_P(UserAdmin, ALoginOfOnlyOtherCharactersIsStoredEmpty)
{
    const std::int32_t id = Add("-x");
    ASSERT_NE(id, 0);
    // "-x" is cut at its first character. An empty login is accepted here, whereas renaming a
    // group to such a text is refused as blank.
    EXPECT_EQ(GetUserLogin(id), "");
}

TEST_P(UserAdmin, AQuoteInTheLoginIsMatchedAsText)
{
    // Normalisation cuts at the quote; the lookup filter must still be a literal.
    ASSERT_NE(Add("o'brien"), 0);
    EXPECT_NE(Find("o"), 0);
}

TEST_P(UserAdmin, PickersDeclinedOrCancelledSheetAddNothing)
{
    CDBUser all;
    const long before = CountRows(all, "");
    // Domain picker declined.
    EXPECT_EQ(AddUser(0, 0, Seams()), 0);
    // Domain 0 opens the domain picker, and the empty queue declines it. The group picker is not
    // reached, as it needs a domain to pick for.
    EXPECT_EQ(op.pickTitles.size(), 1u);
    EXPECT_TRUE(pickedFor.empty());
    // Domain chosen, group picker declined.
    op.picks = {0};
    EXPECT_EQ(AddUser(0, 0, Seams()), 0);
    // The group picker is handed the domain just chosen; `groupPick` is still 0, so the command
    // ends here.
    EXPECT_EQ(pickedFor, std::vector<std::int32_t>{domain});
    // Both chosen, sheet cancelled.
    op.picks = {0};
    groupPick = systemGroup;
    // An empty edit cancels the sheet.
    sheet.edits.push_back({});
    EXPECT_EQ(AddUser(0, 0, Seams()), 0);
    // This is the first sheet shown, since both earlier attempts ended at a picker.
    EXPECT_EQ(sheet.shown.size(), 1u);
    EXPECT_EQ(CountRows(all, ""), before);
    // And chosen all the way.
    op.picks = {0};
    sheet.edits.push_back([](UserSheetValues& v) { v.login = "carol"; });
    const std::int32_t id = AddUser(0, 0, Seams());
    ASSERT_NE(id, 0);
    EXPECT_EQ(GetUserDomain(id), domain);
    // The option list has one entry, which is why position 0 chooses the fixture's domain each
    // time. A pick is used up by its call and has to be queued again for the next command.
    EXPECT_EQ(op.pickOptions.back(), std::vector<std::string>{"Default"});
}

TEST_P(UserAdmin, RenamingAReservedUserKeepsTheNameAndSavesTheRest)
{
    const struct {
        const char* login;
        const char* message;
    } cases[] = {
        {"anonymous", "You cannot change the name of the 'anonymous' user."},
        {"system", "You cannot change the name of the 'system' user."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        op.told.clear();
        const std::int32_t id = Find(c.login);
        ASSERT_NE(id, 0);
        // A name and another field change together, to show that a reserved login loses just the
        // rename and the city is still saved.
        sheet.edits.push_back([](UserSheetValues& v) {
            v.login = "guest";
            v.city = "Oslo";
        });
        // The returned login is the one stored, not the typed "guest"; an edit that saved nothing
        // would return no value.
        EXPECT_EQ(EditUser(id, Seams()), std::optional<std::string>(c.login));
        EXPECT_EQ(op.told, std::vector<std::string>{c.message});
        CDBUser u;
        u.m_strFilter = SqlFormat("id=%d", id);
        u.Open();
        EXPECT_EQ(u.m_Login.Value(), c.login);
        EXPECT_EQ(u.m_City.Value(), "Oslo");
    }
}

TEST_P(UserAdmin, RenamingToATakenLoginWritesNothing)
{
    const std::int32_t bob = Add("bob");
    ASSERT_NE(Add("carol"), 0);
    sheet.edits.push_back([](UserSheetValues& v) {
        v.login = "Carol";
        v.city = "Bergen";
    });
    // "Carol" becomes "carol", which is taken. Unlike the rename of a reserved user, this refuses
    // the whole save, so the city is not written either.
    EXPECT_EQ(EditUser(bob, Seams()), std::nullopt);
    EXPECT_EQ(op.told, std::vector<std::string>{"A user by this name already exists."});
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", bob);
    u.Open();
    EXPECT_EQ(u.m_Login.Value(), "bob");
    EXPECT_EQ(u.m_City.Value(), "");
}

TEST_P(UserAdmin, AnUntouchedLoginKeepsItsStoredFormWhateverItHolds)
{
    const std::int32_t bob = Add("bob");
    // As another program may have stored it: characters a typed login would lose.
    ExecuteSql(SqlFormat("update users set login='%s' where id=%d", SqlEscape("O'Neil;x").c_str(), bob));
    sheet.edits.push_back([](UserSheetValues& v) { v.email = "oneil@example.org"; });
    // A login the sheet returns unchanged is not normalised; otherwise saving an e-mail address
    // would cut this one to "o".
    EXPECT_EQ(EditUser(bob, Seams()), std::optional<std::string>("O'Neil;x"));
    // Typed anew, the login is normalised as ever.
    sheet.edits.push_back([](UserSheetValues& v) { v.login = "O'Neil;x "; });
    // The trailing blank makes the text differ from the stored login, so it counts as typed, and
    // the quote ends it after the first letter.
    EXPECT_EQ(EditUser(bob, Seams()), std::optional<std::string>("o"));
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", bob);
    u.Open();
    EXPECT_EQ(u.m_Login.Value(), "o");
    // The address was saved by the edit before; the second sheet started from the stored row and
    // so carried it along.
    EXPECT_EQ(u.m_Email.Value(), "oneil@example.org");
}

TEST_P(UserAdmin, EditingKeepsChangesOrDropsThemOnCancel)
{
    const std::int32_t bob = Add("bob", [](UserSheetValues& v) { v.password = "first"; });
    CDBUser before;
    before.m_strFilter = SqlFormat("id=%d", bob);
    before.Open();
    // Kept as exact text. A fresh hash of the same password would differ by its salt, so equality
    // later shows that nothing was hashed again.
    const std::string hash = before.m_Password.Value();

    // Placeholder left alone: the stored hash stays; everything else is written.
    sheet.edits.push_back([this](UserSheetValues& v) {
        // Runs inside Show and so checks what the sheet opened with. The field is then left alone,
        // which keeps the stored hash.
        EXPECT_EQ(v.password, PasswordPlaceholder());
        v.login = "Robert";
        v.maxUsers = 255;
        v.ratio = 100;
        // 2147483647 is the largest signed 32-bit value. The record fields must read it back as
        // positive, and the sheet's number parser refuses the next value up.
        v.uploads = 2147483647u;
        v.spaceLimit = 2147483647u;
        v.locked = true;
        v.notes = std::string(2048, 'n');
        v.groupIndex = -1;  // no entry selected: the group stays
    });
    EXPECT_EQ(EditUser(bob, Seams()), std::optional<std::string>("robert"));
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", bob);
    u.Open();
    EXPECT_EQ(u.m_Password.Value(), hash);
    EXPECT_EQ(u.m_Login.Value(), "robert");
    EXPECT_EQ(u.m_MaxUsers.Value(), 255);
    EXPECT_EQ(u.m_Ratio.Value(), 100);
    // The largest values the sheet takes read back as they were typed.
    EXPECT_EQ(u.m_Uploads.Value(), 2147483647);
    EXPECT_EQ(u.m_SpaceLimit.Value(), 2147483647);
    EXPECT_TRUE(u.m_Locked.Value());
    EXPECT_EQ(u.m_Notes.Value().size(), 2048u);
    EXPECT_EQ(u.m_Group.Value(), systemGroup);
    // Closed so that the Open further down runs the same filter again and sees the row as the
    // later edits left it.
    u.Close();

    // Cancelled: nothing changes. Emptied password: the account gets none.
    sheet.edits.push_back({});
    EXPECT_EQ(EditUser(bob, Seams()), std::nullopt);
    sheet.edits.push_back([](UserSheetValues& v) { v.password.clear(); });
    EXPECT_TRUE(EditUser(bob, Seams()));
    u.Open();
    // Clearing the field is a wish of its own: it stores an empty password, where leaving the
    // placeholder keeps the old one.
    EXPECT_EQ(u.m_Password.Value(), "");
}

TEST_P(UserAdmin, SavingStoresALegacyPlainPasswordHashed)
{
    const std::int32_t bob = Add("bob");
    // Writes the plain text by SQL, since saving through the sheet would hash it.
    ExecuteSql(SqlFormat("UPDATE users SET password='Plain' WHERE id=%d", bob));
    // Opens a new recordset at each call, so the result is the row as it stands then.
    const auto stored = [&] {
        CDBUser u;
        u.m_strFilter = SqlFormat("id=%d", bob);
        u.Open();
        return u.m_Password.Value();
    };
    // The password field left alone, another field changed: the plain value goes hashed.
    sheet.edits.push_back([](UserSheetValues& v) {
        EXPECT_EQ(v.password, PasswordPlaceholder());
        v.city = "Oslo";
    });
    ASSERT_TRUE(EditUser(bob, Seams()));
    const std::string hash = stored();
    EXPECT_TRUE(IsPasswordHash(hash)) << hash;
    // The hash is made from the stored "Plain", not from the placeholder in the field, and it
    // matches in any case of letters.
    EXPECT_TRUE(PasswordMatches(hash, "plain"));
    EXPECT_TRUE(PasswordMatches(hash, "PLAIN"));
    EXPECT_FALSE(PasswordMatches(hash, "other"));
    EXPECT_TRUE(op.told.empty());
}

TEST_P(UserAdmin, AFailedHashRefusesTheSaveWithAMessage)
{
    const std::int32_t bob = Add("bob", [](UserSheetValues& v) { v.password = "first"; });
    CDBUser before;
    before.m_strFilter = SqlFormat("id=%d", bob);
    before.Open();
    const std::string hash = before.m_Password.Value();
    UserAdminSeams seams = Seams();
    // An empty result counts as a failed hash. The hasher is replaced after bob was added, because
    // his first password needs a real one.
    seams.hashPassword = [](const std::string&) { return std::string(); };
    const struct {
        const char* what;
        // An empty edit marks the case that adds an account instead of editing bob.
        CScriptedUserSheet::Edit edit;
    } cases[] = {
        {"new password",
         [](UserSheetValues& v) {
             v.password = "second";
             v.city = "Oslo";
         }},
        {"new account", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        op.told.clear();
        CDBUser all;
        // Counted anew for each case; both the refused edit and the refused add must leave the
        // number as it was.
        const long rows = CountRows(all, "");
        if (c.edit) {
            sheet.edits.push_back(c.edit);
            EXPECT_EQ(EditUser(bob, seams), std::nullopt);
        } else {
            sheet.edits.push_back([](UserSheetValues& v) {
                v.login = "carol";
                v.password = "pw";
            });
            EXPECT_EQ(AddUser(domain, systemGroup, seams), 0);
        }
        EXPECT_EQ(op.told, std::vector<std::string>{"The password could not be stored.  Nothing was saved."});
        EXPECT_EQ(CountRows(all, ""), rows);
        // Bob's row is read in the add case too, which shows that a refused new account does not
        // touch an existing one.
        CDBUser u;
        u.m_strFilter = SqlFormat("id=%d", bob);
        u.Open();
        EXPECT_EQ(u.m_Password.Value(), hash) << "never an empty password in place of the old one";
        EXPECT_EQ(u.m_City.Value(), "");
    }
}

TEST_P(UserAdmin, DeletingRemovesEveryFilesRowOfTheUser)
{
    const std::int32_t bob = Add("bob");
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", bob);
    u.Open();
    const std::int32_t root = u.m_RootDirectory.Value();
    u.Close();
    const std::int32_t other = GetAnonymousUserId(domain);
    CDBUser anon;
    anon.m_strFilter = SqlFormat("id=%d", other);
    anon.Open();
    const std::int32_t anonRoot = anon.m_RootDirectory.Value();
    anon.Close();
    // Bob's entries inside his own root and inside another user's tree.
    auto entry = [&](std::int32_t owner, std::int32_t parent, const char* name) {
        // AddNew begins a row, the assignments fill it and Update writes it. Owner and parent are
        // separate arguments because the test needs entries that lie in another user's tree.
        CDBFile f;
        f.Open();
        f.AddNew();
        f.m_Name = name;
        f.m_Parent = parent;
        f.m_UserID = owner;
        f.m_Domain = domain;
        f.Update();
    };
    entry(bob, root, "mine.txt");
    entry(bob, anonRoot, "elsewhere.txt");
    entry(other, anonRoot, "kept.txt");

    CDBFile files;
    op.answers = {OperatorAnswer::No};
    EXPECT_FALSE(DeleteUser(op, bob));
    // Three rows belong to bob: his root, mine.txt and elsewhere.txt. Answering No must leave all
    // of them.
    EXPECT_EQ(CountRows(files, SqlFormat("userid=%d", bob)), 3);

    op.answers = {OperatorAnswer::Yes};
    EXPECT_TRUE(DeleteUser(op, bob));
    EXPECT_EQ(op.asked.back(),
              "Deleting User.  File records will be deleted, but the files will be left and must be deleted "
              "manually.  Are you sure you want to do this?");
    // Rows go by owner, not by place in the tree: elsewhere.txt goes although its parent is the
    // anonymous root, and kept.txt beside it stays.
    EXPECT_EQ(CountRows(files, SqlFormat("userid=%d", bob)), 0);
    EXPECT_EQ(CountRows(files, SqlFormat("userid=%d", other)), 2) << "root and kept.txt";
    EXPECT_EQ(Find("bob"), 0);
}

// Nobody answers: the question's default is taken, Yes, as Enter takes it on a box of Yes and No.
TEST_P(UserAdmin, TheDeleteQuestionDefaultsToYes)
{
    const std::int32_t bob = Add("bob");
    ASSERT_NE(bob, 0);
    ASSERT_TRUE(op.answers.empty());
    // With no answer queued, Ask returns the default it was given, so a deletion here shows that
    // the default is consent.
    EXPECT_TRUE(DeleteUser(op, bob));
    EXPECT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(Find("bob"), 0);
}

TEST_P(UserAdmin, ReservedUsersCannotBeDeleted)
{
    for (const char* login : {"anonymous", "system"}) {
        op.told.clear();
        // Yes is queued so that the refusal cannot come from the answer. The assignment replaces
        // whatever the round before left unused.
        op.answers = {OperatorAnswer::Yes};
        const std::int32_t id = Find(login);
        EXPECT_FALSE(DeleteUser(op, id));
        EXPECT_EQ(op.told, std::vector<std::string>{"Cannot delete the 'anonymous' or 'system' user."});
        EXPECT_NE(Find(login), 0);
    }
}

TEST_P(UserAdmin, RootPropertiesOpenTheEntrySheetOnTheRoot)
{
    const std::int32_t bob = Add("bob");
    EditUserRoot(bob, Seams());
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", bob);
    u.Open();
    // One call, with the id of the user's root entry and not the user's own id.
    EXPECT_EQ(entriesEdited, std::vector<std::int32_t>{u.m_RootDirectory.Value()});
}

TEST_P(UserAdmin, ListRowsComeFromUserListOneByIdOrAll)
{
    const std::int32_t bob = Add("bob");
    const auto one = LoadUserRow(bob);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].login, "bob");
    EXPECT_EQ(one[0].domain, "Default");
    EXPECT_EQ(one[0].lastOn, 0);
    // Creating the domain makes the first two of these accounts.
    EXPECT_EQ(LoadUserRows().size(), 3u) << "anonymous, system, bob";
    // An id without a row gives an empty list, so a caller must check the size before it takes the
    // first row.
    EXPECT_TRUE(LoadUserRow(bob + 1000).empty());
}

// As for the groups, the TEST_P bodies above run through this line; a new fixture needs one of its
// own.
INSTANTIATE_ON_BOTH_ENGINES(UserAdmin);

}  // namespace
