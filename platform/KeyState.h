#pragma once
// The key and mouse-button state that code reads at any moment (GetAsyncKeyState), kept by one
// process-wide tracker. The window layer feeds it from its events (and clears it when the program
// loses the focus); tests set it directly. Key codes are the Win32 virtual keys of WinTypes.h.
// The generic VK_SHIFT, VK_CONTROL and VK_MENU read as down when either side's key is down.
#include "platform/WinTypes.h"

namespace platform {

class KeyState {
public:
    static void SetKey(int vk, bool down);
    // A mouse button by its virtual key (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON).
    static void SetButton(int vk, bool down) { SetKey(vk, down); }
    static bool IsDown(int vk);
    // Turns on at each press of the key and off at the next (as Caps Lock does).
    static bool IsToggled(int vk);
    // Every key and button up, toggles kept.
    static void ReleaseAll();
    // Keys, buttons and toggles all cleared (a test's fresh start).
    static void Reset();

    static void SetCursorPos(POINT screen);
    static POINT GetCursorPos();
};

// RAII for tests: holds a key down for its lifetime.
class ScopedKeyDown {
public:
    explicit ScopedKeyDown(int vk) : m_vk(vk) { KeyState::SetKey(vk, true); }
    ~ScopedKeyDown() { KeyState::SetKey(m_vk, false); }
    ScopedKeyDown(const ScopedKeyDown&) = delete;
    ScopedKeyDown& operator=(const ScopedKeyDown&) = delete;

private:
    int m_vk;
};

} // namespace platform

// High bit (0x8000) set while the key is down. The Win32 "pressed since the last call" bit is never
// set: nothing relies on it.
SHORT GetAsyncKeyState(int vk);
// Whether the key or button is down now.
inline bool KeyHeld(int vk) { return GetAsyncKeyState(vk) < 0; }
// High bit while down, low bit (1) while toggled.
SHORT GetKeyState(int vk);
BOOL GetCursorPos(POINT* point);
