#include "render/PravoltApp.h"

#include <dlfcn.h>

#include <string>

CPravoltApp thePravoltApp;
CMultiLanguage pravoltLanguages;

namespace {

void PravoltAnchor() {}

// The path of this library's file, which names its language files.
std::string ModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PravoltAnchor), &info) && info.dli_fname && *info.dli_fname)
        return info.dli_fname;
    return "pravolt";
}

} // namespace

CPravoltApp::~CPravoltApp() {
    if (m_hLangResouceDLL) m_hLangResouceDLL->ClearLanguage();
    m_hLangResouceDLL = nullptr;
}

BOOL CPravoltApp::InitInstance() {
    m_bInitialised = true;
    if (pravoltLanguages.Locales().empty()) {
        pravoltLanguages.DetectLangID();
        pravoltLanguages.DetectUILanguage();
    }
    m_hInstance = platform::FindResourceModule("pravolt");
    m_hLangResouceDLL = pravoltLanguages.LoadLangResourceDLL(CString(ModulePath()), 0);
    if (m_hLangResouceDLL) m_hInstance = m_hLangResouceDLL;
    return TRUE;
}

int CPravoltApp::ExitInstance() {
    if (m_hLangResouceDLL) m_hLangResouceDLL->ClearLanguage();
    m_hLangResouceDLL = nullptr;
    m_hInstance = platform::FindResourceModule("pravolt");
    m_bInitialised = false;
    return 0;
}

HINSTANCE CPravoltApp::GetResourceHandle() {
    if (!m_bInitialised) InitInstance();
    return m_hInstance;
}
