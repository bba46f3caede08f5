// The pure parts of account administration: names, the password field, number fields, sorting.
#include "accounts/ListSort.h"
#include "accounts/NormaliseName.h"
#include "accounts/PasswordField.h"
#include "accounts/PasswordHash.h"
#include "accounts/SheetLimits.h"
#include "accounts/UserRows.h"

#include <gtest/gtest.h>

namespace {

// A name keeps its leading run of letters, digits and underscores, lower-cased, and the first
// character outside that set ends it. What follows the cut is dropped, not joined on: "John Doe"
// gives "john", and "-x" is cut at once and gives an empty name.
TEST(NormaliseName, LowerCasesAndCutsAtTheFirstOtherCharacter)
{
    // In the last row the bytes c3 a9 are one accented letter in UTF-8; they end the name too, so
    // "zz9_" is left. The escape \xa9 stops before the t because t is no hex digit; a letter from
    // a to f there would be read into it.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Bob Smith", "bob"}, {"John Doe", "john"}, {"Mary_2", "mary_2"},      {"-x", ""}, {"", ""}, {"BOB", "bob"},
        {"Web Users", "web"}, {"a.b", "a"},         {"Zz9_\xc3\xa9t", "zz9_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseName(c.typed), c.stored) << c.typed;
}

TEST(PasswordField, StartsWithThePlaceholderOnlyWhenAPasswordIsStored)
{
    EXPECT_EQ(PasswordFieldStart(""), "");
    // The stored value here is plain text, not a hash, and the field still starts with the
    // placeholder, so the plain password is not put on the screen.
    EXPECT_EQ(PasswordFieldStart("plain"), PasswordPlaceholder());
    EXPECT_EQ(PasswordPlaceholder().size(), 15u);
}

TEST(PasswordField, WhatIsStoredForWhatTheFieldHolds)
{
    const std::string stored = HashPassword("old");
    enum class Want { Kept, Cleared, NewHash };
    const struct {
        const char* what;
        std::string stored;
        std::string field;
        Want want;
        const char* matches;  // for a new hash: a typing that must match it
    } cases[] = {
        {"placeholder left", stored, PasswordPlaceholder(), Want::Kept, nullptr},
        {"emptied", stored, "", Want::Cleared, nullptr},
        {"nothing stored, nothing typed", "", "", Want::Cleared, nullptr},
        {"new text over a stored one", stored, "NewPass", Want::NewHash, "newpass"},
        {"first password", "", "Secret", Want::NewHash, "SECRET"},
        {"placeholder typed with nothing stored is just text", "", PasswordPlaceholder(), Want::NewHash,
         PasswordPlaceholder().c_str()},
        // A legacy plain value is stored hashed at the next save, whatever the field holds.
        {"placeholder left over a plain value", "Legacy", PasswordPlaceholder(), Want::NewHash, "LEGACY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal becomes a text that equals neither the stored value nor an empty one, so it
        // fails in whichever branch the case takes.
        const std::string out = PasswordToStore(c.stored, c.field).value_or("<refused>");
        switch (c.want) {
        case Want::Kept: EXPECT_EQ(out, c.stored); break;
        case Want::Cleared: EXPECT_EQ(out, ""); break;
        case Want::NewHash:
            EXPECT_TRUE(IsPasswordHash(out)) << out;
            EXPECT_NE(out, c.stored);
            // Passwords match without regard to case. In the legacy row the new hash must be of
            // the stored "Legacy", not of the placeholder the field holds, so "LEGACY" has to
            // match it.
            EXPECT_TRUE(PasswordMatches(out, c.matches));
            EXPECT_TRUE(PasswordMatches(out, LowerPassword(c.matches)));
            break;
        }
    }
}

TEST(PasswordField, AFailedHashRefusesTheSaveInsteadOfStoringNothing)
{
    // Takes the place of the hasher; an empty string from it means that hashing failed.
    const auto failing = [](const std::string&) { return std::string(); };
    const std::string hash = HashPassword("kept");
    const struct {
        const char* what;
        std::string stored, field;
        // No value means the save is refused, an empty string that the account gets no password.
        // Mixing the two up would turn a failed hash into an account without a password.
        std::optional<std::string> expected;
    } cases[] = {
        {"new text", hash, "NewPass", std::nullopt},
        {"placeholder over a plain value", "plain", PasswordPlaceholder(), std::nullopt},
        // Nothing needs hashing here, so nothing can fail.
        {"placeholder over a hash", hash, PasswordPlaceholder(), hash},
        {"emptied on purpose", hash, "", std::string()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordToStore(c.stored, c.field, failing), c.expected) << c.what;
}

TEST(SheetLimits, WholeNumbersInRange)
{
    const struct {
        const char* text;
        // Both ends belong to the range: with 0 to 255, 255 is taken and 256 is not. Blanks around
        // the number and a leading plus are accepted; empty text and trailing letters give no
        // value.
        std::int64_t lo, hi;
        // The long row of nines does not fit in 64 bits and must give no value, not one that
        // wrapped or was clamped into the range.
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0, 255, 0},
        {"255", 0, 255, 255},
        {"256", 0, 255, std::nullopt},
        {"-1", 0, 255, std::nullopt},
        {" 12 ", 0, 100, 12},
        {"", 0, 100, std::nullopt},
        {"1x", 0, 100, std::nullopt},
        {"2147483647", 0, UserLimits::Unsigned, 2147483647LL},
        {"2147483648", 0, UserLimits::Unsigned, std::nullopt},
        {"4294967295", 0, UserLimits::Unsigned, std::nullopt},
        {"99999999999999999999999", 0, 100, std::nullopt},
        {"+7", 0, 100, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text, c.lo, c.hi), c.value) << '"' << c.text << '"';
    EXPECT_EQ(RangeMessage(0, 255), "Please enter an integer between 0 and 255.");
}

TEST(ListSort, FirstClickOnNameDescendsAnotherColumnAscends)
{
    // A new sort stands on column 0, ascending. That is why the first click on 0 turns it to
    // descending, while a click on another column starts that one ascending.
    CListSort s;
    const struct {
        int click;
        int column;
        bool ascending;
    } steps[] = {{0, 0, false}, {0, 0, true}, {2, 2, true}, {2, 2, false}, {1, 1, true}, {0, 0, true}};
    // One object goes through all steps, so each expectation rests on the clicks before it and the
    // rows cannot be reordered.
    for (const auto& step : steps) {
        s.Click(step.click);
        EXPECT_EQ(s.Column(), step.column);
        EXPECT_EQ(s.Ascending(), step.ascending);
    }
}

std::vector<std::string> Logins(const std::vector<UserRow>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.login);
    return out;
}

TEST(UserRows, SortTextsWithoutCaseAndLastOnByTime)
{
    const std::vector<UserRow> rows = {
        {1, "carol", "beta", 300},
        {2, "Alice", "Alpha", 100},
        {3, "bob", "alpha", 200},
        {4, "dave", "Beta", 50},
    };
    CListSort sort;
    auto sorted = rows;
    SortUserRows(sorted, sort);
    EXPECT_EQ(Logins(sorted), (std::vector<std::string>{"Alice", "bob", "carol", "dave"}));
    sort.Click(UserColName);
    SortUserRows(sorted, sort);
    EXPECT_EQ(Logins(sorted), (std::vector<std::string>{"dave", "carol", "bob", "Alice"}));
    sort.Click(UserColDomain);
    // Starts again from the unsorted rows because the order of equal keys is checked: Alice and
    // bob share alpha, carol and dave share beta, and each pair must keep its input order. The
    // previous result, descending by name, would put bob before Alice.
    sorted = rows;
    SortUserRows(sorted, sort);
    EXPECT_EQ(Logins(sorted), (std::vector<std::string>{"Alice", "bob", "carol", "dave"}))
        << "equal domains keep order";
    // The times 50, 100, 200 and 300 belong to dave, Alice, bob and carol; the second click on the
    // column reverses that order.
    sort.Click(UserColLastOn);
    SortUserRows(sorted, sort);
    EXPECT_EQ(Logins(sorted), (std::vector<std::string>{"dave", "Alice", "bob", "carol"}));
    sort.Click(UserColLastOn);
    SortUserRows(sorted, sort);
    EXPECT_EQ(Logins(sorted), (std::vector<std::string>{"carol", "bob", "Alice", "dave"}));
}

}  // namespace
