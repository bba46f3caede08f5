/*
 * Runs CSettingsStore on a real file in a temporary directory made afresh for each test. Values
 * get there through the store or by hand with WriteFile, and are read back through the same store
 * or a second one on the same path, which can only know what reached the disk. Fallback values are
 * mostly chosen to differ from the stored ones, so that a lost value shows.
 */
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char tmpl[] = "/tmp/settings-test-XXXXXX";
        dir = mkdtemp(tmpl);
        // Only the name is made here. Tests that write through the store first also need it to
        // create the missing directory.
        path = dir + "/Calvenor/Borvane.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    void WriteFile(const std::string& text)
    {
        ::mkdir((dir + "/Calvenor").c_str(), 0700);
        // The temporary stream closes at the end of the statement, so the text is on file before
        // the next read. Earlier contents are replaced.
        std::ofstream(path) << text;
    }

    std::string dir, path;
};

TEST_F(SettingsStoreTest, MissingFileReadsDefaults)
{
    CSettingsStore store(path);
    EXPECT_EQ(store.GetInt("Settings", "Port", 21), 21);
    EXPECT_EQ(store.GetString("Settings", "Database", "Borvane"), "Borvane");
}

TEST_F(SettingsStoreTest, SectionAndKeyIgnoreCase)
{
    CSettingsStore store(path);
    ASSERT_TRUE(store.WriteInt("Settings", "Lookup", 1));
    EXPECT_EQ(store.GetInt("settings", "lookup", 0), 1);
    EXPECT_EQ(store.GetInt("SETTINGS", "LOOKUP", 0), 1);
    ASSERT_TRUE(store.WriteInt("settings", "LOOKUP", 0));
    // 0 is the value just written; the fallback 7 would mean that the key was not found.
    EXPECT_EQ(store.GetInt("Settings", "Lookup", 7), 0);
    // One value, not two spellings of it.
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("LOOKUP"), std::string::npos) << all;
}

TEST_F(SettingsStoreTest, OtherTypeReadsAsDefault)
{
    using T = CSettingsStore::ValueType;
    // The written form decides the type: bare 42 is an integer and gives a string reader its
    // default, while quoted "42" does the reverse. "V=" is present but empty, so GetString returns
    // the empty text and not "dflt".
    struct Case {
        const char* line;
        int asInt;
        const char* asString;
        T type;
    } cases[] = {
        {"V=42", 42, "dflt", T::Int},
        {"V=-7", -7, "dflt", T::Int},
        {"V=\"42\"", 0, "42", T::String},
        {"V=plain text", 0, "plain text", T::String},
        {"V=99999999999", 0, "99999999999", T::String},  // beyond 32 bits: not an integer
        {"V=\"with \\\"quote\\\" and \\\\\"", 0, "with \"quote\" and \\", T::String},
        {"V=", 0, "", T::String},
        {"Other=1", 0, "dflt", T::Missing},
    };
    for (const auto& c : cases) {
        WriteFile(std::string("[Settings]\n") + c.line + "\n");
        CSettingsStore store(path);
        EXPECT_EQ(store.GetInt("Settings", "V", 0), c.asInt) << c.line;
        EXPECT_EQ(store.GetString("Settings", "V", "dflt"), c.asString) << c.line;
        EXPECT_EQ(store.TypeOf("settings", "v"), c.type) << c.line;
    }
}

TEST_F(SettingsStoreTest, StringsRoundTripAndSectionsStayApart)
{
    CSettingsStore store(path);
    // Written raw, the line feed would split the value and leave "d=e ;f" looking like a key of
    // its own.
    const std::string tricky = "a \"b\" \\c\nd=e ;f";
    ASSERT_TRUE(store.WriteString("Settings", "Mail", tricky));
    ASSERT_TRUE(store.WriteInt("Position", "VSplit", 250));
    CSettingsStore again(path);
    EXPECT_EQ(again.GetString("Settings", "Mail", ""), tricky);
    EXPECT_EQ(again.GetInt("Position", "VSplit", 200), 250);
    EXPECT_EQ(again.GetInt("Settings", "VSplit", 200), 200);
}

TEST_F(SettingsStoreTest, FileIsOwnerOnlyAndHandEditsAreSeen)
{
    CSettingsStore store(path);
    ASSERT_TRUE(store.WriteString("Settings", "DBPassword", "secret"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Readers read when they need a value: an edit by hand takes effect at the next read.
    WriteFile("[Settings]\nPort=2121\nDBPassword=\"secret\"\n");
    EXPECT_EQ(store.GetInt("Settings", "Port", 21), 2121);
}

TEST_F(SettingsStoreTest, ConcurrentReadersAndWriters)
{
    CSettingsStore store(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run. Each thread has
        // its own key, so it must read back exactly what it wrote, yet all keys share one file: a
        // writer saving a stale copy would undo another thread's value.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 200; ++i) {
                std::string key = "K" + std::to_string(t);
                ASSERT_TRUE(store.WriteInt("Settings", key, i));
                EXPECT_EQ(store.GetInt("Settings", key, -1), i);
                EXPECT_EQ(store.GetString("Settings", "Missing", "d"), "d");
            }
        });
    }
    for (auto& th : threads)
        th.join();
    CSettingsStore again(path);
    // 199 is the last value of each thread's loop.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(again.GetInt("Settings", "K" + std::to_string(t), -1), 199);
}

}  // namespace
