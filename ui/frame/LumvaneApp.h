#pragma once
// The design library's application object: it picks where the library's resources come from, its
// language file when one matches the user's language, else the built-in Chinese ones. The design
// frame makes that module the current resource module.
#include "platform/Resources.h"
#include "platform/WinTypes.h"

class CLumvaneApp {
public:
    CLumvaneApp() = default;
    ~CLumvaneApp();
    CLumvaneApp(const CLumvaneApp&) = delete;
    CLumvaneApp& operator=(const CLumvaneApp&) = delete;

    // Detects the languages when nobody did yet and loads the library's language file.
    BOOL InitInstance();
    int ExitInstance();
    // The library's resource module (with its language file when one was loaded); the first call
    // initialises the object.
    HINSTANCE GetResourceHandle();

    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hLangResourceDLL = nullptr;

private:
    bool m_bInitialised = false;
};

extern CLumvaneApp theLumvaneApp;
