/*
 * Checks that permissions built from three digits and from a nine-letter mode text agree, and that
 * ModeText turns them back into the same letters.
 */
#include "db/EntryPermissions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EntryPermissions, DigitsAndModesGiveTheBitsTheirLettersName)
{
    const struct {
        int user, group, other;
        const char* mode;
    } cases[] = {
        {0, 0, 0, "---------"}, {7, 7, 7, "rwxrwxrwx"}, {6, 4, 0, "rw-r-----"},
        {7, 5, 5, "rwxr-xr-x"}, {1, 2, 4, "--x-w-r--"}, {6, 0, 4, "rw----r--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // In each digit 4 is read, 2 write and 1 execute, so 6, 4, 0 gives "rw-r-----".
        const EntryPermissions p = PermissionsOfDigits(c.user, c.group, c.other);
        EXPECT_EQ(ModeText(p), c.mode);
        EXPECT_EQ(PermissionsOfMode(c.mode), p);
    }
}

TEST(EntryPermissions, ModeLettersOtherThanDashSetTheirBitAndMissingOnesStayClear)
{
    // The position picks the bit, not the letter.
    EXPECT_EQ(ModeText(PermissionsOfMode("xxx------")), "rwx------");
    EXPECT_EQ(ModeText(PermissionsOfMode("rw")), "rw-------");
    EXPECT_EQ(ModeText(PermissionsOfMode("")), "---------");
    EntryPermissions onlyOtherExecute;
    onlyOtherExecute.otherExecute = true;
    EXPECT_EQ(PermissionsOfMode("--------x"), onlyOtherExecute);
}

}  // namespace
