// The About box's facts and the memory figure it shows.
#include "admin/AboutBox.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

TEST(AboutBox, MemoryIsFormattedAsKilobytes)
{
    struct Case {
        unsigned long kb;
        const char* text;
    };
    // The figure stays in kilobytes without grouping or larger units. The last two rows are 2^32 -
    // 1 and 2^54 - 1, the latter being the most whole kilobytes a 64-bit byte count can hold.
    const Case cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {16318472, "16318472 KB"},
        {4294967295UL, "4294967295 KB"},
        {18014398509481983UL, "18014398509481983 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPhysicalMemory(c.kb), c.text);
}

TEST(AboutBox, ShowsNameVersionAndTheGivenMemory)
{
    // The memory is handed in, so the expected text does not depend on the machine.
    CAboutBox box(nullptr, 8388608);
    auto text = [&](const char* name) {
        auto* label = box.findChild<QLabel*>(name);
        return label ? label->text().toStdString() : std::string("<no label>");
    };
    EXPECT_EQ(text("Name"), "Borvane");
    EXPECT_EQ(text("Version"), "Version 4.00");
    EXPECT_EQ(text("Memory"), "8388608 KB");
}

TEST(AboutBox, PhysicalMemoryMatchesTheKernelsTotal)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    unsigned long total = 0;
    // rfind() at position 0 tests for a prefix. The nine characters of "MemTotal:" are cut off,
    // and >> skips the blanks and stops before the unit.
    while (std::getline(meminfo, line))
        if (line.rfind("MemTotal:", 0) == 0)
            std::istringstream(line.substr(9)) >> total;
    if (total == 0)
        GTEST_SKIP() << "no MemTotal in /proc/meminfo";
    // Both count the same pages; only the rounding to pages may differ.
    const unsigned long kb = PhysicalMemoryKB();
    // The smaller is taken from the larger because an unsigned difference would wrap below zero.
    EXPECT_LE(kb > total ? kb - total : total - kb, 64UL) << kb << " vs " << total;
}
