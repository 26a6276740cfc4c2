#include "platform/KeyState.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(KeyState, AsyncStateFollowsTheTracker) {
    KeyState::Reset();
    for (int vk : {VK_MENU, VK_CONTROL, VK_SHIFT, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
    KeyState::SetKey(VK_MENU, true);
    KeyState::SetButton(VK_LBUTTON, true);
    EXPECT_TRUE(GetAsyncKeyState(VK_MENU) & 0x8000);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);  // the high bit makes it negative, as code tests it
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    // Either side's key counts for the generic one, not the other way round.
    KeyState::SetKey(VK_RSHIFT, true);
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    {
        ScopedKeyDown ctrl(VK_CONTROL);
        EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
    }
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    KeyState::ReleaseAll();  // focus lost
    for (int vk : {VK_MENU, VK_SHIFT, VK_LBUTTON}) EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
    // Out-of-range codes are simply up.
    KeyState::SetKey(-1, true);
    KeyState::SetKey(300, true);
    EXPECT_EQ(GetAsyncKeyState(300), 0);
}

TEST(KeyState, TogglesAndCursor) {
    KeyState::Reset();
    KeyState::SetKey(VK_CAPITAL, true);
    KeyState::SetKey(VK_CAPITAL, true);  // a repeat is not a new press
    KeyState::SetKey(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    KeyState::SetKey(VK_CAPITAL, true);
    KeyState::SetKey(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);

    KeyState::SetCursorPos(POINT{120, -4});
    POINT p{};
    EXPECT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, -4);
    EXPECT_FALSE(GetCursorPos(nullptr));
    KeyState::Reset();
}
