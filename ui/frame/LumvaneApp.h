#pragma once
// The design library's application object: it picks where the library's resources come from, its
// language file when one matches the user's language, else the built-in Chinese ones.
#include "sys/MultiLanguage.h"

class CLumvaneApp : public CLibraryApp {
public:
    CLumvaneApp();
    // The module with its language file, when one loaded.
    HINSTANCE& m_hLangResourceDLL = m_hLanguageLibrary;
};

extern CLumvaneApp theLumvaneApp;
