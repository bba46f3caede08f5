/*
 * Checks that the shared registry hands out 16-bit ids in sequence, wraps from 65535 to 0, and
 * after unregistering neither visits nor reaches those sessions.
 */
#include "ftp/SessionRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionRegistry, IdsRunOnAndWrapAfter65535)
{
    auto& reg = CSessionRegistry::Instance();
    reg.SetNextIdForTest(65534);
    auto a = reg.Register(nullptr);
    auto b = reg.Register(nullptr);
    auto c = reg.Register(nullptr);
    EXPECT_EQ(a, 65534);
    EXPECT_EQ(b, 65535);
    EXPECT_EQ(c, 0);
    for (auto id : {a, b, c})
        reg.Unregister(id);
    int left = 0;
    reg.ForEach([&](const CFtpSession&) { ++left; });
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(reg.SendTo(b, "nobody"));
    reg.SetNextIdForTest(1);
}

}  // namespace
