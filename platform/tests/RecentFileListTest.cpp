#include "platform/RecentFileList.h"

#include "platform/Settings.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <string>

TEST(RecentFileList, KeepsTheNewestFourOnceEachAcrossReads) {
    corvane::testing::ScopedHome home;
    platform::SetRegistryKey("Halvenor");
    {
        CRecentFileList list("Recent File List", "File%d", 4);
        list.ReadList();
        EXPECT_EQ(list.GetCount(), 0);
        for (const char* p : {"/d/a.wy", "/d/b.wy", "/d/c.wy", "/d/a.wy", "/d/d.wy", "/d/熊.wy"}) list.Add(p);
        ASSERT_EQ(list.GetCount(), 4);
        EXPECT_EQ(std::string(list[0]), "/d/熊.wy");
        EXPECT_EQ(std::string(list[1]), "/d/d.wy");
        EXPECT_EQ(std::string(list[2]), "/d/a.wy");  // moved up when added again, kept once
        EXPECT_EQ(std::string(list[3]), "/d/c.wy");  // b fell off
        EXPECT_EQ(std::string(list.GetMenuText(0)), "&1 熊.wy");
        EXPECT_TRUE(list.WriteList());
    }
    EXPECT_EQ(platform::RegistryGet("HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Recent File List", "File4"), "/d/c.wy");
    CRecentFileList again("Recent File List", "File%d", 4);
    again.ReadList();
    ASSERT_EQ(again.GetCount(), 4);
    EXPECT_EQ(std::string(again[2]), "/d/a.wy");
    again.Remove(0);
    again.Remove(7);  // out of range: nothing
    EXPECT_TRUE(again.WriteList());
    CRecentFileList third("Recent File List", "File%d", 4);
    third.ReadList();
    EXPECT_EQ(third.GetCount(), 3);
    EXPECT_FALSE(platform::RegistryGet("HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Recent File List", "File4").has_value());
    platform::SetRegistryKey(nullptr);
}
