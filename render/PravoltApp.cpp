#include "render/PravoltApp.h"

CPravoltApp thePravoltApp;
CMultiLanguage pravoltLanguages;

namespace {

void PravoltAnchor() {}

} // namespace

CPravoltApp::~CPravoltApp() {
    if (m_hLangResouceDLL) m_hLangResouceDLL->ClearLanguage();
    m_hLangResouceDLL = nullptr;
}

BOOL CPravoltApp::InitInstance() {
    m_bInitialised = true;
    m_hInstance = platform::FindResourceModule("pravolt");
    m_hLangResouceDLL = pravoltLanguages.LoadLibraryLanguage(
        CString(CMultiLanguage::ModuleFileName(reinterpret_cast<const void*>(&PravoltAnchor), "pravolt")));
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
