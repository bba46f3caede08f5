// Add descriptions on real folders and both engines.
#include "tests/upkeep/DescriptionFixture.h"
#include "upkeep/DescriptionCommands.h"

namespace {

// Each test writes source files into the folder behind `pub`, adds records with AddTextEntry, runs
// AddDescriptions or its command, and reads title and description back with TextsOf. Titles come
// from descript.ion or from the first line of the description, and descriptions from a .txt or
// .doc file that shares the entry's base name. Files and records are set up separately, so a
// record with no matching file is a case of its own.
class AddDescriptionsTest : public RefreshTest {
protected:
    // Leaves firstLineAsTitle and includeSubdirectories at their defaults, so a test that needs
    // either must set it itself.
    static DescriptionOptions All(bool onlyBlank)
    {
        DescriptionOptions o;
        o.updateOnlyBlank = onlyBlank;
        o.useTxt = o.useDoc = o.useDescriptIon = true;
        return o;
    }
};

}  // namespace

TEST_P(AddDescriptionsTest, GathersFromEverySource)
{
    WriteFile(disk / "descript.ion", "readme.txt Read this first\r\n"
                                     "my file.dat Spaced name\r\n"
                                     "kept Not this one\r\n"
                                     "archive.tar.gz\tPacked\r\n");
    // The base name drops only ".gz", so archive.tar.gz looks for archive.tar.doc. The blank first
    // line and the leading space must not reach the stored description.
    WriteFile(disk / "archive.tar.doc", "  \r\n Archive of things\r\nsecond line\r\n");
    // README has both a .txt and a .doc, which shows that .txt wins when both sources are chosen.
    WriteFile(disk / "README.txt", "Top readme\n");
    WriteFile(disk / "README.doc", "Not this one\n");
    WriteFile(disk / "kept.txt", "New text\n");
    WriteFile(disk / "empty.txt", " \r\n\t");
    const std::int32_t readme = AddTextEntry(w, pub, "readme.txt");
    const std::int32_t spaced = AddTextEntry(w, pub, "my file.dat");
    const std::int32_t archive = AddTextEntry(w, pub, "archive.tar.gz");
    const std::int32_t top = AddTextEntry(w, pub, "README");
    const std::int32_t kept = AddTextEntry(w, pub, "kept", "Old title", "Old text");
    const std::int32_t empty = AddTextEntry(w, pub, "empty.bin");
    const std::int32_t lonely = AddTextEntry(w, pub, "lonely.bin");

    AddDescriptions(pub, All(true));
    // The description stays blank because the folder holds README.txt but no readme.txt: file
    // names are matched with case, unlike the lines of descript.ion.
    EXPECT_EQ(TextsOf(readme), (EntryTexts{"Read this first", ""}));
    EXPECT_EQ(TextsOf(spaced), (EntryTexts{"Spaced name", ""}));
    EXPECT_EQ(TextsOf(archive), (EntryTexts{"Packed", "Archive of things\r\nsecond line\r\n"}));
    // README matches the readme.txt line by prefix, without regard to case.
    EXPECT_EQ(TextsOf(top), (EntryTexts{"txt Read this first", "Top readme\n"}));
    // Both a descript.ion line and kept.txt exist for this entry, but the only-blank option
    // protects the texts it already has.
    EXPECT_EQ(TextsOf(kept), (EntryTexts{"Old title", "Old text"}));
    // empty.txt holds nothing but white space, which counts as no description.
    EXPECT_EQ(TextsOf(empty), (EntryTexts{"", ""}));
    EXPECT_EQ(TextsOf(lonely), (EntryTexts{"", ""}));

    // Without only-blank, what is there is replaced; first line is applied last and wins.
    DescriptionOptions o = All(false);
    o.firstLineAsTitle = true;
    AddDescriptions(pub, o);
    // The title passes through two values here: "Not this one" from descript.ion, then "New text"
    // from the description that was just stored. Applying the sources in another order would leave
    // the wrong one.
    EXPECT_EQ(TextsOf(kept), (EntryTexts{"New text", "New text\n"}));
    EXPECT_EQ(TextsOf(archive), (EntryTexts{"Archive of things", "Archive of things\r\nsecond line\r\n"}));
    // With no description there is no first line to take, so the title from descript.ion survives
    // instead of being blanked.
    EXPECT_EQ(TextsOf(readme), (EntryTexts{"Read this first", ""}));
    EXPECT_TRUE(op.Told().empty());
}

TEST_P(AddDescriptionsTest, OnlyTheChosenSourcesAreRead)
{
    WriteFile(disk / "descript.ion", "a.bin From the list\r\n");
    WriteFile(disk / "a.txt", "From txt");
    WriteFile(disk / "a.doc", "From doc");
    const std::int32_t a = AddTextEntry(w, pub, "a.bin");
    DescriptionOptions o;
    o.updateOnlyBlank = false;
    o.useDoc = true;
    AddDescriptions(pub, o);
    // The title stays empty although descript.ion has a line for a.bin, because that source was
    // not chosen.
    EXPECT_EQ(TextsOf(a), (EntryTexts{"", "From doc"}));
    o.useDoc = false;
    o.firstLineAsTitle = true;
    AddDescriptions(pub, o);
    // No file source is chosen in this pass, so the title can only come from the description
    // stored by the pass before.
    EXPECT_EQ(TextsOf(a), (EntryTexts{"From doc", "From doc"}));
}

TEST_P(AddDescriptionsTest, LongSourcesAreCut)
{
    WriteFile(disk / "descript.ion", "big.bin " + std::string(200, 't') + "\r\n");
    WriteFile(disk / "big.txt", std::string(400, 'd'));
    const std::int32_t big = AddTextEntry(w, pub, "big.bin");
    AddDescriptions(pub, All(true));
    // The limits differ: 200 characters of title are cut to 127, and 400 of description to 255.
    EXPECT_EQ(TextsOf(big), (EntryTexts{std::string(127, 't'), std::string(255, 'd')}));
}

TEST_P(AddDescriptionsTest, SubdirectoriesOnlyWhenAsked)
{
    fs::create_directory(disk / "sub");
    WriteFile(disk / "sub" / "descript.ion", "inner.bin Inside\r\n");
    const std::int32_t sub = AddDirectoryRecord(w, pub, "sub", (disk / "sub").string());
    const std::int32_t inner = AddTextEntry(w, sub, "inner.bin");
    DescriptionOptions o;
    o.useDescriptIon = true;
    AddDescriptions(pub, o);
    // The first pass stops at the records directly in pub, so the list inside sub is not applied
    // to inner.bin.
    EXPECT_EQ(TextsOf(inner).title, "");
    o.includeSubdirectories = true;
    AddDescriptions(pub, o);
    EXPECT_EQ(TextsOf(inner).title, "Inside");
}

TEST_P(AddDescriptionsTest, NamesThatLeaveTheDirectoryAreSkipped)
{
    // Files that a name walking up out of "pub" would reach.
    WriteFile(top / "escape.txt", "Outside");
    WriteFile(disk / "descript.ion", "../escape.bin Outside\r\n.. Up\r\n. Here\r\n");
    // These two names are what "." and ".." turn into once the last extension is dropped and
    // ".txt" added: "." gives "" and then ".txt", while ".." gives "." and then "..txt". Without
    // the check on plain names both files would be read.
    WriteFile(disk / ".txt", "Dot file");
    WriteFile(disk / "..txt", "Dot dot file");
    const std::int32_t up = AddTextEntry(w, pub, "../escape.bin");
    const std::int32_t dot = AddTextEntry(w, pub, ".");
    const std::int32_t dotdot = AddTextEntry(w, pub, "..");
    DescriptionOptions o = All(false);
    o.firstLineAsTitle = true;
    AddDescriptions(pub, o);
    for (std::int32_t id : {up, dot, dotdot})
        EXPECT_EQ(TextsOf(id), (EntryTexts{"", ""})) << id;
}

TEST_P(AddDescriptionsTest, TheCommandRefusesWithoutDirectoryOrSource)
{
    WriteFile(disk / "a.txt", "Text");
    const std::int32_t a = AddTextEntry(w, pub, "a.bin");
    int shown = 0;
    // Stands in for the options dialog: it counts how often it is shown, checks the defaults it is
    // handed, then accepts with the given options. `shown` is captured by reference so the count
    // reaches the test, and `change` by copy because the returned function outlives this call.
    const auto choose = [&](DescriptionOptions change) {
        return [&shown, change](DescriptionOptions& o) {
            ++shown;
            EXPECT_TRUE(o.updateOnlyBlank);
            EXPECT_FALSE(o.AnySource() || o.includeSubdirectories);
            o = change;
            return true;
        };
    };
    DescriptionOptions txt;
    txt.useTxt = true;
    EXPECT_FALSE(AddDescriptionsCommand(op, std::nullopt, choose(txt)));
    // The missing directory is reported before the options are asked for, so the dialog was not
    // shown.
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(AddDescriptionsCommand(op, pub, choose(DescriptionOptions{})));
    EXPECT_EQ(TextsOf(a).description, "");
    EXPECT_EQ(op.Told(),
              (std::vector<std::string>{"Please select a directory.", "You need to select something to search."}));

    // A cancelled dialog changes nothing, even though a source was already ticked in the options.
    EXPECT_FALSE(AddDescriptionsCommand(op, pub, [](DescriptionOptions& o) {
        o.useTxt = true;
        return false;
    }));
    EXPECT_EQ(TextsOf(a).description, "");
    // Only the title sources change what the file list shows.
    EXPECT_FALSE(AddDescriptionsCommand(op, pub, choose(txt)));
    EXPECT_EQ(TextsOf(a).description, "Text");
    DescriptionOptions first;
    first.firstLineAsTitle = true;
    // The first line counts as a source by itself. The result is true because a title changed,
    // whereas the pass before returned false although it did store a description.
    EXPECT_TRUE(AddDescriptionsCommand(op, pub, choose(first)));
    EXPECT_EQ(TextsOf(a).title, "Text");
}

INSTANTIATE_ON_BOTH_ENGINES(AddDescriptionsTest);
