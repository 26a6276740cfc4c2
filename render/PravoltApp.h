#pragma once
// The rendering library's application object: it picks where the library's own resources (the
// navigation cursors) come from, its language file when one matches the user's language, else the
// built-in ones. CRenderResourceScope makes that source the current resource module while code of
// this library loads a resource.
#include "platform/Resources.h"
#include "platform/WinTypes.h"
#include "sys/MultiLanguage.h"

class CPravoltApp {
public:
    CPravoltApp() = default;
    ~CPravoltApp();
    CPravoltApp(const CPravoltApp&) = delete;
    CPravoltApp& operator=(const CPravoltApp&) = delete;

    // Detects the languages when that was not done yet and loads the library's language file.
    BOOL InitInstance();
    int ExitInstance();
    // The library's resource module (its language file laid over it when one was loaded); the
    // first call initialises the object.
    HINSTANCE GetResourceHandle();

    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hLangResouceDLL = nullptr;

private:
    bool m_bInitialised = false;
};

extern CPravoltApp thePravoltApp;
// The language detector of this library.
extern CMultiLanguage pravoltLanguages;

class CRenderResourceScope {
public:
    CRenderResourceScope() : m_scope(thePravoltApp.GetResourceHandle()) {}

private:
    CResourceScope m_scope;
};
