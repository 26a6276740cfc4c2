#pragma once
// The rendering library's application object: it picks where the library's own resources (the
// navigation cursors) come from, its language file when one matches the user's language, else the
// built-in ones. CRenderResourceScope makes that source the current resource module while code of
// this library loads a resource.
#include "platform/Resources.h"
#include "platform/WinTypes.h"
#include "sys/MultiLanguage.h"

class CPravoltApp : public CLibraryApp {
public:
    CPravoltApp();
    // The module with its language file, when one loaded.
    HINSTANCE& m_hLangResouceDLL = m_hLanguageLibrary;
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
