#include "platform/KeyState.h"

#include <array>
#include <atomic>

namespace platform {

namespace {

std::array<std::atomic<bool>, 256> g_down{};
std::array<std::atomic<bool>, 256> g_toggled{};
std::atomic<LONG> g_cursorX{0};
std::atomic<LONG> g_cursorY{0};

bool Valid(int vk) { return vk > 0 && vk < 256; }

bool RawDown(int vk) { return Valid(vk) && g_down[std::size_t(vk)].load(); }

} // namespace

void KeyState::SetKey(int vk, bool down) {
    if (!Valid(vk)) return;
    bool was = g_down[std::size_t(vk)].exchange(down);
    if (down && !was) g_toggled[std::size_t(vk)] = !g_toggled[std::size_t(vk)].load();
}

bool KeyState::IsDown(int vk) {
    switch (vk) {
    case VK_SHIFT: return RawDown(VK_SHIFT) || RawDown(VK_LSHIFT) || RawDown(VK_RSHIFT);
    case VK_CONTROL: return RawDown(VK_CONTROL) || RawDown(VK_LCONTROL) || RawDown(VK_RCONTROL);
    case VK_MENU: return RawDown(VK_MENU) || RawDown(VK_LMENU) || RawDown(VK_RMENU);
    default: return RawDown(vk);
    }
}

bool KeyState::IsToggled(int vk) { return Valid(vk) && g_toggled[std::size_t(vk)].load(); }

void KeyState::ReleaseAll() {
    for (auto& d : g_down) d = false;
}

void KeyState::Reset() {
    ReleaseAll();
    for (auto& t : g_toggled) t = false;
    g_cursorX = 0;
    g_cursorY = 0;
}

void KeyState::SetCursorPos(POINT screen) {
    g_cursorX = screen.x;
    g_cursorY = screen.y;
}

POINT KeyState::GetCursorPos() { return POINT{g_cursorX.load(), g_cursorY.load()}; }

} // namespace platform

SHORT GetAsyncKeyState(int vk) {
    return platform::KeyState::IsDown(vk) ? SHORT(0x8000) : SHORT(0);
}

SHORT GetKeyState(int vk) {
    int v = (platform::KeyState::IsDown(vk) ? 0x8000 : 0) | (platform::KeyState::IsToggled(vk) ? 1 : 0);
    return SHORT(v);
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = platform::KeyState::GetCursorPos();
    return TRUE;
}
