#include "ui/frame/LumvaneApp.h"

#include "sys/MultiLanguage.h"

CLumvaneApp theLumvaneApp;

namespace {

void LumvaneAnchor() {}

} // namespace

CLumvaneApp::~CLumvaneApp() {
    if (m_hLangResourceDLL) m_hLangResourceDLL->ClearLanguage();
    m_hLangResourceDLL = nullptr;
}

BOOL CLumvaneApp::InitInstance() {
    m_bInitialised = true;
    m_hInstance = platform::FindResourceModule("lumvane");
    m_hLangResourceDLL = cfg_languages.LoadLibraryLanguage(
        CString(CMultiLanguage::ModuleFileName(reinterpret_cast<const void*>(&LumvaneAnchor), "lumvane")));
    if (m_hLangResourceDLL) m_hInstance = m_hLangResourceDLL;
    return TRUE;
}

int CLumvaneApp::ExitInstance() {
    if (m_hLangResourceDLL) m_hLangResourceDLL->ClearLanguage();
    m_hLangResourceDLL = nullptr;
    m_hInstance = platform::FindResourceModule("lumvane");
    m_bInitialised = false;
    return 0;
}

HINSTANCE CLumvaneApp::GetResourceHandle() {
    if (!m_bInitialised) InitInstance();
    return m_hInstance;
}
