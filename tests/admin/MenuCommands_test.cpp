// The command table's own rules: one row per number, every menu has a title, and
// the texts toolbar buttons get.
#include "admin/MenuCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks the rows of kMenuCommands against the helpers that read them: FindMenuCommand for
// numbers, kMenuTitles for menus and ButtonText for toolbar captions. The first two tests loop
// over the real table, so a new row is covered without editing them. The third builds its own rows
// and does not depend on what the table holds.
TEST(CommandTable, NumbersAreUniqueAndFound)
{
    std::set<int> seen;
    for (std::size_t i = 0; i < kMenuCommandCount; ++i) {
        const MenuCommand& c = kMenuCommands[i];
        EXPECT_TRUE(seen.insert(c.id).second) << "twice: " << c.id;
        // Compares addresses, so the lookup has to return the table's own row and not an equal
        // copy.
        EXPECT_EQ(FindMenuCommand(c.id), &c);
    }
    EXPECT_EQ(FindMenuCommand(0), nullptr);
    EXPECT_EQ(FindMenuCommand(32000), nullptr);
}

TEST(CommandTable, MenusHaveTitlesAndKeyboardOnlyRowsHaveKeys)
{
    for (std::size_t i = 0; i < kMenuCommandCount; ++i) {
        const MenuCommand& c = kMenuCommands[i];
        SCOPED_TRACE(c.id);
        if (c.menu == MenuId::None) {
            EXPECT_FALSE(c.keys.empty()) << "a command in no menu needs a shortcut";
            EXPECT_EQ(c.bar, BarId::None);
            continue;
        }
        bool titled = false;
        for (std::size_t t = 0; t < kMenuTitleCount; ++t)
            titled = titled || kMenuTitles[t].menu == c.menu;
        EXPECT_TRUE(titled);
        EXPECT_FALSE(c.text.empty());
    }
}

TEST(CommandTable, ButtonTextDropsMnemonicEllipsisAndShortcut)
{
    struct Case {
        MenuId menu;
        std::string_view text;
        std::string expected;
    };
    // "&User...\tCtrl-U" loses the tab and what follows, the dots and the ampersand; the Add menu
    // then puts "Add " in front. A doubled "&&" leaves one "&", while a lone one at the end
    // vanishes.
    const Case cases[] = {
        {MenuId::Connection, "&Kill", "Kill"},
        {MenuId::Connection, "&Message...", "Message"},
        {MenuId::View, "C&onsole", "Console"},
        {MenuId::Add, "&User...\tCtrl-U", "Add User"},
        {MenuId::System, "Save && &Quit", "Save & Quit"},
        {MenuId::System, "Trailing&", "Trailing"},
    };
    for (const Case& k : cases) {
        MenuCommand c{1, k.menu, k.text, "", "", false, true, false, BarId::Tools};
        EXPECT_EQ(ButtonText(c), k.expected) << k.text;
    }
}
