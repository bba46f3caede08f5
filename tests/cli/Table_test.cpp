/*
 * Compares whole output strings for JSON escaping, JSON rows and aligned text columns, so a
 * changed space or line end fails here too.
 */
#include "cli/Table.h"

#include <gtest/gtest.h>

TEST(Table, JsonStringsEscapeWhatJsonNeedsAndKeepUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"quote \" and \\", "\"quote \\\" and \\\\\""},
        {"tab\tnl\ncr\r", "\"tab\\u0009nl\\u000acr\\u000d\""},
        {"Grüße 日本", "\"Grüße 日本\""},
        {"bad \xff byte", "\"bad \\ufffd byte\""},
        {"cut \xc3", "\"cut \\ufffd\""},
        {std::string("nul\0", 4), "\"nul\\u0000\""},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(JsonString(text), json);
}

TEST(Table, JsonIsOneArrayOfObjectsKeyedByColumn)
{
    CTable t({"Name", "Size"});
    EXPECT_EQ(t.Render(true), "[]\n");
    t.Add({Text("a\"b"), Number(12)});
    t.Add({Text(""), Number(-1)});
    EXPECT_EQ(t.Render(true), "[{\"Name\": \"a\\\"b\", \"Size\": 12},\n {\"Name\": \"\", \"Size\": -1}]\n");
}

TEST(Table, TextColumnsAlignByCharactersNotBytes)
{
    CTable t({"Name", "X"});
    // ü takes two bytes but one column: 1 character plus 10 spaces matches "long name", 9
    // characters plus the gap of 2.
    t.Add({Text("ü"), Text("1")});
    t.Add({Text("long name"), Text("2")});
    EXPECT_EQ(t.Render(false), "Name       X\n"
                               "ü          1\n"
                               "long name  2\n");
}
