// The refresh of a directory record against a real folder, on both engines: the first fill,
// a second run after changes, purging and adding switched off and on, the attributes as Linux
// maps them, and the ways a run stops.
#include "tests/upkeep/RefreshFixture.h"

#include "db/Database.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

using RefreshDirectoryTest = RefreshTest;

// The times the listing reports for a file: birth time where there is one.
std::int64_t BirthOrWrite(const fs::path& p)
{
    struct statx st {};
    EXPECT_EQ(statx(AT_FDCWD, p.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st), 0);
    // statx clears STATX_BTIME from the returned mask when the file system keeps no birth time, so
    // the returned mask decides and not the requested one. Without this check a birth time that
    // was never filled in would be taken for a real one.
    return (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
}

// Params names no owner, so the owner of each row tells which directory record it was taken from:
// pub is alice's, bobs is bob's. One run has to use the owner of the directory it is walking, not
// that of the record it started from.
TEST_P(RefreshDirectoryTest, FirstFillAddsFilesAndSubdirectoriesWithTheirBitsAndOwners)
{
    WriteFile(disk / "a.txt", "hello");
    WriteFile(disk / "b.bin", std::string(1000, 'x'));
    // Both times are set, so Modified and Last Read must come out as the same number. This has to
    // happen before the run, which records the times as it finds them.
    SetTimes(disk / "b.bin", 1600000000);
    fs::create_directory(disk / "sub");
    WriteFile(disk / "sub" / "c.txt", "abc");
    // A directory of bob's below: what is added in it is bob's when no owner is given.
    fs::create_directory(top / "bobs");
    WriteFile(top / "bobs" / "d.txt", "d");
    const std::int32_t otherGroup = AddGroup(w.domain, "crew");
    // The folder lies beside disk and not in it, so the walk can reach it only through this
    // record. The record must also outlive the purge of pub, although the folder of pub has no
    // entry of that name.
    const std::int32_t bobs = AddDirectoryRecord(w, pub, "bobs", (top / "bobs").string(), w.bob, otherGroup);

    CRecordingStatus status;
    const RefreshOutcome o = Run(Params(pub), status);
    EXPECT_FALSE(o.cancelled);
    EXPECT_TRUE(o.directoriesAdded);
    EXPECT_TRUE(op.Asked().empty());

    auto rows = Children(pub);
    // The names are compared before rows is indexed, because operator[] inserts an empty FileRow
    // for a name that is missing.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"a.txt", "b.bin", "bobs", "sub"}));
    // The reference stays valid while later lines index rows, since a std::map does not move its
    // elements when it grows.
    const FileRow& a = rows["a.txt"];
    EXPECT_EQ(a.size, 5);
    EXPECT_FALSE(a.directory);
    // The path stays empty for a file, while the record of a directory holds its full path, as
    // checked for sub below.
    EXPECT_EQ(a.path, "");
    EXPECT_EQ(a.bits, "rwxrwxr-x");
    EXPECT_EQ(a.owner, w.alice);
    EXPECT_EQ(a.group, w.group);
    EXPECT_EQ(a.domain, w.domain);
    EXPECT_EQ(a.link, 0);
    EXPECT_EQ(rows["b.bin"].modified, 1600000000);
    EXPECT_EQ(rows["b.bin"].lastRead, 1600000000);
    // utime does not set the birth time, so Created is compared with what statx reports: the
    // moment of creation where the file system keeps it, else 1600000000.
    EXPECT_EQ(rows["b.bin"].created, BirthOrWrite(disk / "b.bin"));
    const FileRow& sub = rows["sub"];
    EXPECT_TRUE(sub.directory);
    EXPECT_EQ(sub.size, 0);
    EXPECT_EQ(sub.path, (disk / "sub").string());

    // The new subdirectory is walked in the same run, and so is the existing one.
    EXPECT_EQ(Names(Children(sub.id)), std::vector<std::string>{"c.txt"});
    auto inBobs = Children(bobs);
    ASSERT_EQ(Names(inBobs), std::vector<std::string>{"d.txt"});
    EXPECT_EQ(inBobs["d.txt"].owner, w.bob);
    EXPECT_EQ(inBobs["d.txt"].group, otherGroup);

    // pub is walked first, then the directory records below it. bobs, whose record was there
    // before the run, is expected ahead of sub.
    EXPECT_EQ(status.Directories(),
              (std::vector<std::string>{disk.string(), (top / "bobs").string(), (disk / "sub").string()}));
    const auto items = status.Items();
    EXPECT_EQ(std::count(items.begin(), items.end(), "Adding a.txt"), 1);
    EXPECT_EQ(std::count(items.begin(), items.end(), "Adding sub"), 1);
}

// The record of pub belongs to alice and w.group, so bob and crew can only come from the
// parameters. c.txt is checked as well because it is added one level down, in a directory that the
// same run has just recorded.
TEST_P(RefreshDirectoryTest, OwnerAndGroupGivenApplyEverywhereBelow)
{
    fs::create_directory(disk / "sub");
    WriteFile(disk / "sub" / "c.txt", "abc");
    const std::int32_t crew = AddGroup(w.domain, "crew");
    RefreshParams p = Params(pub);
    p.owner = w.bob;
    p.group = crew;
    Run(p);
    auto rows = Children(pub);
    EXPECT_EQ(rows["sub"].owner, w.bob);
    EXPECT_EQ(rows["sub"].group, crew);
    auto below = Children(rows["sub"].id);
    EXPECT_EQ(below["c.txt"].owner, w.bob);
    EXPECT_EQ(below["c.txt"].group, crew);
}

// The switches of one second run. The name also serves as folder name and record name, so it must
// be unique within the table.
struct SecondRunCase {
    const char* name;
    bool purge;
    bool addNew;
};

// The switches are turned off one at a time, so a failure points to the one that caused it.
const SecondRunCase kSecondRuns[] = {
    {"purge and add", true, true},
    {"purge off", false, true},
    {"add new off", true, false},
};

TEST_P(RefreshDirectoryTest, SecondRunWritesChangesPurgesMissingEntriesAddsNewOnes)
{
    // Each case has its own folder and its own record below w.root, so what one case leaves behind
    // cannot show in the next.
    for (const SecondRunCase& c : kSecondRuns) {
        SCOPED_TRACE(c.name);
        const fs::path dir = top / c.name;
        fs::create_directory(dir);
        const std::int32_t id = AddDirectoryRecord(w, w.root, c.name, dir.string());
        WriteFile(dir / "grows.txt", "12");
        WriteFile(dir / "touched.txt", "t");
        WriteFile(dir / "same.txt", "s");
        WriteFile(dir / "goes.txt", "g");
        // The first run uses the unchanged Params, so all four files are on record whatever the
        // switches of the case say.
        Run(Params(id));
        auto before = Children(id);
        ASSERT_EQ(before.size(), 4u);
        // A record the run has no cause to write keeps a Last Read it would otherwise replace.
        {
            CDBFile same;
            ASSERT_TRUE(same.OpenById(before["same.txt"].id));
            same.Edit();
            same.m_LastRead = 1000;
            same.Update();
        }

        WriteFile(dir / "grows.txt", "12345");
        // touched.txt keeps its size of 1 and gets another time, so a run that compared sizes
        // alone would miss it.
        SetTimes(dir / "touched.txt", 1500000000);
        fs::remove(dir / "goes.txt");
        WriteFile(dir / "new.txt", "n");
        RefreshParams p = Params(id);
        p.purge = c.purge;
        p.addNew = c.addNew;
        CRecordingStatus status;
        const RefreshOutcome o = Run(p, status);
        EXPECT_FALSE(o.cancelled);
        // new.txt is a file, so the cases that add it still report no added directory.
        EXPECT_FALSE(o.directoriesAdded);

        auto after = Children(id);
        EXPECT_EQ(after["grows.txt"].size, 5);
        // The same id shows that the record was updated in place and not deleted and added again.
        EXPECT_EQ(after["grows.txt"].id, before["grows.txt"].id);
        EXPECT_EQ(after["touched.txt"].modified, 1500000000);
        EXPECT_EQ(after["touched.txt"].lastRead, 1500000000);
        EXPECT_EQ(after["same.txt"].lastRead, 1000);
        // count is used for these two names because operator[] would create the very row whose
        // absence is being checked.
        EXPECT_EQ(after.count("goes.txt"), c.purge ? 0u : 1u);
        EXPECT_EQ(after.count("new.txt"), c.addNew ? 1u : 0u);
        const auto items = status.Items();
        EXPECT_EQ(std::count(items.begin(), items.end(), "Deleting goes.txt"), c.purge ? 1 : 0);
    }
}

// The file on disk is the same before and after; only its name differs. Names are matched with
// case, so the record of Readme.txt has no entry any more and is purged, while README.txt counts
// as new. The changed id tells this apart from a record that was merely renamed.
TEST_P(RefreshDirectoryTest, ANameThatChangesOnlyInCaseIsReplaced)
{
    WriteFile(disk / "Readme.txt", "r");
    Run(Params(pub));
    const std::int32_t old = Children(pub)["Readme.txt"].id;
    fs::rename(disk / "Readme.txt", disk / "README.txt");
    Run(Params(pub));
    auto rows = Children(pub);
    EXPECT_EQ(Names(rows), std::vector<std::string>{"README.txt"});
    EXPECT_NE(rows["README.txt"].id, old);
}

TEST_P(RefreshDirectoryTest, NamesKeepTheirBytesAndANameTheDatabaseCannotHoldIsLeftOut)
{
    // "ä.txt" and "ö.txt" differ only past ASCII; "caf\xe9.txt" is Latin-1, not UTF-8.
    const std::string latin1 = "caf\xe9.txt";
    for (const char* name : {"Gr\u00fc\u00dfe.txt", "\u65e5\u672c\u8a9e.txt", "\u00e4.txt", "\u00f6.txt"})
        WriteFile(disk / name, name);
    WriteFile(disk / latin1, "latin-1");
    // The directory has a non-ASCII name too, so that its stored path and the walk into it are
    // covered as well.
    fs::create_directory(disk / "Ordner-\u00e9");
    WriteFile(disk / "Ordner-\u00e9" / "Stra\u00dfe.txt", "s");
    Run(Params(pub));
    // A name the database cannot hold is skipped without a question or a message, and the other
    // entries are still added.
    EXPECT_TRUE(op.Asked().empty());
    EXPECT_TRUE(op.Told().empty());

    auto rows = Children(pub);
    // SQLite holds any bytes; PostgreSQL's database holds UTF-8 only, so that file stays unlisted.
    std::vector<std::string> expected{"Gr\u00fc\u00dfe.txt", "Ordner-\u00e9", "\u00e4.txt", "\u00f6.txt",
                                      "\u65e5\u672c\u8a9e.txt"};
    // The map orders names byte by byte: "O" is 0x4F, "c" is 0x63 and "ä" starts with 0xC3. The
    // Latin-1 name therefore belongs at index 2, after "Ordner-é" and before "ä.txt".
    if (engine() == Engine::SQLite)
        expected.insert(expected.begin() + 2, latin1);
    EXPECT_EQ(Names(rows), expected);
    EXPECT_EQ(rows["\u00e4.txt"].size, 6);  // the name is the content: two bytes for "ä"
    EXPECT_EQ(rows["\u00f6.txt"].size, 6);
    EXPECT_EQ(rows["Ordner-\u00e9"].path, (disk / "Ordner-\u00e9").string());
    EXPECT_EQ(Names(Children(rows["Ordner-\u00e9"].id)), std::vector<std::string>{"Stra\u00dfe.txt"});

    // A second run finds every record under its name again: none is purged and added anew.
    WriteFile(disk / "Gr\u00fc\u00dfe.txt", "longer now");
    Run(Params(pub));
    auto again = Children(pub);
    EXPECT_EQ(Names(again), expected);
    // A name that got lost between the runs shows here as id 0, since operator[] then yields an
    // empty row.
    for (const auto& [name, row] : rows)
        EXPECT_EQ(again[name].id, row.id) << name;
    // The first content was the name itself, 11 bytes with two each for "ü" and "ß". The new text
    // has 10, so the size must have been written again.
    EXPECT_EQ(again["Gr\u00fc\u00dfe.txt"].size, 10);
    EXPECT_TRUE(op.Told().empty());
}

// None of the records added here has an entry in disk. Only gone maps a path exactly one level
// below disk, so it alone may be purged.
TEST_P(RefreshDirectoryTest, OnlyDirectoryRecordsOfDirectPhysicalSubdirectoriesArePurged)
{
    fs::create_directory(top / "elsewhere");
    const std::int32_t elsewhere = AddDirectoryRecord(w, pub, "virtual", (top / "elsewhere").string());
    AddDirectoryRecord(w, pub, "gone", (disk / "gone").string());
    // This folder does not exist either, but its path lies two levels below disk, which keeps the
    // record.
    const std::int32_t deeper = AddDirectoryRecord(w, pub, "deeper", (disk / "x" / "deeper").string());
    // Paths compare with case: this one maps somewhere else.
    std::string upper = disk.string();
    // disk ends in "pub", so the changed path ends in "puB/othercase".
    upper.back() = 'B';
    const std::int32_t otherCase = AddDirectoryRecord(w, pub, "othercase", upper + "/othercase");
    RefreshParams p = Params(pub);
    // The records that are kept would otherwise be walked, and the folders of deeper and othercase
    // do not exist, which would raise questions that have no part in this test.
    p.includeSubdirectories = 0;
    Run(p);
    auto rows = Children(pub);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"deeper", "othercase", "virtual"}));
    EXPECT_EQ(rows["virtual"].id, elsewhere);
    EXPECT_EQ(rows["deeper"].id, deeper);
    EXPECT_EQ(rows["othercase"].id, otherCase);
}

TEST_P(RefreshDirectoryTest, AReadOnlyFileIsAddedWithoutUserWrite)
{
    WriteFile(disk / "locked.txt", "l");
    WriteFile(disk / "open.txt", "o");
    fs::permissions(disk / "locked.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Run(Params(pub));
    auto rows = Children(pub);
    // The missing write permission clears user write alone. Group write and the execute bits come
    // from Params, whatever the mode on disk says, and other write is off for both files because
    // Params leaves it off.
    EXPECT_EQ(rows["locked.txt"].bits, "r-xrwxr-x");
    EXPECT_EQ(rows["open.txt"].bits, "rwxrwxr-x");
}

TEST_P(RefreshDirectoryTest, HiddenEntriesAreAddedOnlyWhenIncludedButTheirRecordsAreAlwaysKeptAndUpdated)
{
    for (const bool include : {false, true}) {
        SCOPED_TRACE(include ? "included" : "left out");
        const fs::path dir = top / (include ? "with" : "without");
        fs::create_directory(dir);
        const std::int32_t id = AddDirectoryRecord(w, w.root, dir.filename().string(), dir.string());
        WriteFile(dir / ".profile", "12345678");
        WriteFile(dir / ".new", "n");
        fs::create_directory(dir / ".cache");
        // The record says 3 bytes and the file has 8, so a size of 8 after the run proves an
        // update even when hidden entries are left out. .new and .cache have no record, so these
        // two follow the switch.
        AddEntry(w.domain, w.alice, w.group, id, ".profile", false, 3);
        RefreshParams p = Params(id);
        p.includeHidden = include;
        Run(p);
        auto rows = Children(id);
        ASSERT_EQ(rows.count(".profile"), 1u);
        EXPECT_EQ(rows[".profile"].size, 8);
        EXPECT_EQ(rows.count(".new"), include ? 1u : 0u);
        EXPECT_EQ(rows.count(".cache"), include ? 1u : 0u);
    }
}

TEST_P(RefreshDirectoryTest, SpecialFilesAndDirectoryLinksAreNeverAddedFileLinksAreTheirTargets)
{
    WriteFile(disk / "target.txt", "twelve bytes");
    SetTimes(disk / "target.txt", 1400000000);
    ASSERT_EQ(mkfifo((disk / "pipe").c_str(), 0644), 0);
    // The link leads back to the folder that holds it, so a walk that followed it would meet the
    // same link again at every level.
    fs::create_directory_symlink(disk, disk / "loop");
    fs::create_symlink(disk / "target.txt", disk / "alias.txt");
    fs::create_symlink(disk / "nothing", disk / "broken");
    // A record under a name that is now a dangling link: its entry is gone.
    AddEntry(w.domain, w.alice, w.group, pub, "broken", false, 1);
    CRecordingStatus status;
    Run(Params(pub), status);
    auto rows = Children(pub);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"alias.txt", "target.txt"}));
    // Size and time are those of target.txt, whose text is 12 bytes long, and not those of the
    // link.
    EXPECT_EQ(rows["alias.txt"].size, 12);
    EXPECT_EQ(rows["alias.txt"].modified, 1400000000);
    EXPECT_FALSE(rows["alias.txt"].directory);
    // disk is the only directory shown, so loop was not walked either.
    EXPECT_EQ(status.Directories(), std::vector<std::string>{disk.string()});
}

TEST_P(RefreshDirectoryTest, AFileOfFourGibibytesOrMoreKeepsItsWholeSize)
{
    // This is 5368709123, more than 32 bits can hold. The LL suffix matters, as 5 << 30 would
    // overflow an int.
    constexpr std::int64_t kBig = (5LL << 30) + 3;
    for (const char* name : {"big.iso", "grown.iso"}) {
        const int fd = open((disk / name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kBig), 0);  // sparse: nothing is written
        close(fd);
    }
    // Recorded earlier with only the low 32 bits of its size.
    AddEntry(w.domain, w.alice, w.group, pub, "grown.iso", false, 3);
    Run(Params(pub));
    auto rows = Children(pub);
    EXPECT_EQ(rows["big.iso"].size, kBig);
    EXPECT_EQ(rows["grown.iso"].size, kBig);
}

TEST_P(RefreshDirectoryTest, CancelWhileAddingAddsTheEntryInHandAndNothingAfter)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        WriteFile(disk / name, name);
    fs::create_directory(top / "later");
    WriteFile(top / "later" / "z", "z");
    // later is walked after pub and has a file to add, so its lack of records shows that a cancel
    // ends the walk of the subdirectories too.
    const std::int32_t later = AddDirectoryRecord(w, pub, "later", (top / "later").string());
    CRecordingStatus status;
    // Closed while "b" is added: the worker's next look, at "c", finds it closed.
    status.closeAt = "Adding b";
    const RefreshOutcome o = Run(Params(pub), status);
    EXPECT_TRUE(o.cancelled);
    // The worker looks at the window between entries and finishes the one it holds, so "c" is
    // still added and "d" and "e" are not. later is listed because its record was there before the
    // run.
    EXPECT_EQ(Names(Children(pub)), (std::vector<std::string>{"a", "b", "c", "later"}));
    EXPECT_TRUE(Children(later).empty());
}

TEST_P(RefreshDirectoryTest, CancelWhilePurgingDeletesTheRecordInHandAndStopsTheWalk)
{
    // None of these names exists on disk, so an uninterrupted purge would delete all three.
    for (const char* name : {"p", "q", "r"})
        AddEntry(w.domain, w.alice, w.group, pub, name, false, 1);
    // Purging comes before adding, so a cancel during the purge leaves this file without a record.
    WriteFile(disk / "new", "n");
    CRecordingStatus status;
    status.closeAt = "Deleting p";
    const RefreshOutcome o = Run(Params(pub), status);
    EXPECT_TRUE(o.cancelled);
    // "q" is looked at with the window closed: it still goes, and the walk ends there.
    EXPECT_EQ(Names(Children(pub)), (std::vector<std::string>{"r"}));
}

TEST_P(RefreshDirectoryTest, AMissingRecordStopsTheRun)
{
    const RefreshOutcome o = Run(Params(pub + 1000));
    // The run ends because of the missing record and not because the status was closed, so it does
    // not count as cancelled.
    EXPECT_FALSE(o.cancelled);
    EXPECT_EQ(op.Asked(), std::vector<std::string>{SqlFormat("Missing database record %d.", pub + 1000)});
}

TEST_P(RefreshDirectoryTest, AnEmptyPathStopsTheWholeRun)
{
    // Subdirectories are walked in the order the database gives: the empty one comes first.
    AddDirectoryRecord(w, pub, "empty", "");
    fs::create_directory(top / "after");
    WriteFile(top / "after" / "f", "f");
    const std::int32_t after = AddDirectoryRecord(w, pub, "after", (top / "after").string());
    fs::create_directory(disk / "after");
    Run(Params(pub));
    EXPECT_EQ(op.Asked(), std::vector<std::string>{"Empty directory path found."});
    // after has a valid folder with a file in it. That it stays empty shows that the stop reaches
    // the siblings and not just the record with the empty path.
    EXPECT_TRUE(Children(after).empty());
}

TEST_P(RefreshDirectoryTest, LinksBelowAreNotWalkedAsDirectories)
{
    AddEntry(w.domain, w.alice, w.group, pub, "shortcut", true, 0, w.docs);
    fs::create_directory(top / "after");
    WriteFile(top / "after" / "f", "f");
    const std::int32_t after = AddDirectoryRecord(w, pub, "after", (top / "after").string());
    Run(Params(pub));
    // No question was asked, and the sibling below still gets its file: the walk passes over the
    // link and goes on.
    EXPECT_TRUE(op.Asked().empty());
    EXPECT_EQ(Names(Children(after)), std::vector<std::string>{"f"});
    EXPECT_EQ(Children(pub).count("shortcut"), 1u);
}

TEST_P(RefreshDirectoryTest, AnInvalidDirectoryGoesOnWithItsSubdirectoriesOnOkAndStopsOnCancel)
{
    for (const OperatorAnswer answer : {OperatorAnswer::Ok, OperatorAnswer::Cancel}) {
        const std::string name = answer == OperatorAnswer::Ok ? "ok" : "cancel";
        SCOPED_TRACE(name);
        const std::string missing = (top / ("missing-" + name)).string();
        // The path is stored with a trailing slash, while the question is expected to show it
        // without one.
        const std::int32_t id = AddDirectoryRecord(w, w.root, name, missing + "/");
        fs::create_directory(top / ("kid-" + name));
        WriteFile(top / ("kid-" + name) / "f", "f");
        const std::int32_t kid = AddDirectoryRecord(w, id, "kid", (top / ("kid-" + name)).string());
        op.answers = {answer};
        // op lives as long as the test, so its texts pile up over both cases: the count goes from
        // 0 to 1 for Ok and from 1 to 2 for Cancel.
        const std::size_t asked = op.Asked().size();
        const RefreshOutcome o = Run(Params(id));
        // Answering the question with Cancel ends the run but does not set cancelled, which is
        // kept for a status that was closed.
        EXPECT_FALSE(o.cancelled);
        const auto texts = op.Asked();
        ASSERT_EQ(texts.size(), asked + 1);
        EXPECT_EQ(texts.back(), "The directory '" + missing + "' is invalid.");
        // The directory's own records are left as they are.
        EXPECT_EQ(Children(id).count("kid"), 1u);
        // After Ok the walk goes on to kid and adds "f"; after Cancel it never gets there.
        EXPECT_EQ(Children(kid).size(), answer == OperatorAnswer::Ok ? 1u : 0u);
    }
}

INSTANTIATE_ON_BOTH_ENGINES(RefreshDirectoryTest);

}  // namespace
