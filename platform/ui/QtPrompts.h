#pragma once
// The window-side answers to the prompts of platform/Prompt.h: message boxes, file and colour
// dialogs, the wait cursor and the main window's title. Installed once the application has windows;
// tests keep their recorders instead.
namespace platform::ui {
void InstallQtPrompts();
} // namespace platform::ui
