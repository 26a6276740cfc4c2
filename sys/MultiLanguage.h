#pragma once
// The user's languages in order of preference, and the language file a library takes its texts from.
//
// The languages come from the POSIX locale settings as gettext reads them: the user's from LC_ALL,
// LC_MESSAGES or LANG (the first that is set), the interface languages from LANGUAGE (a colon-separated
// list, ignored when the messages locale is plain "C" or unset), the system's from the LANG line of
// /etc/default/locale or /etc/locale.conf. The C and POSIX locales mean English. Each is turned into
// the Windows locale identifier the language files are named by (zh_CN -> 2052 -> "CHS").
//
// A language file is Languages/<library>_<LLL>.res beside the program (or in the installed data
// folder); loading it lays its texts over the library's built-in Chinese resources.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Resources.h"

using LANGID = std::uint16_t;
using LCID = std::uint32_t;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

class CMultiLanguage {
public:
    static constexpr std::size_t kMaxLocales = 1000;

    CMultiLanguage() = default;
    CMultiLanguage(const CMultiLanguage&) = default;
    CMultiLanguage& operator=(const CMultiLanguage&) = default;
    virtual ~CMultiLanguage() = default;

    // Adds the user's and then the system's default language; returns the user's (0 when unknown).
    LANGID DetectLangID();
    // Adds the interface languages, then the system default locale (2048); returns the first entry.
    LANGID DetectUILanguage();
    // The module of the first candidate whose language file loads, or null. The candidates are
    // langId (when not 0) and then every non-zero entry of the list; a candidate without a known
    // abbreviation ends the search, and so does the language of the built-in texts (a user who reads
    // it keeps them, whatever language comes after it). *loaded (when given) becomes the
    // abbreviation of the file that loaded, or empty.
    HINSTANCE LoadLangResourceDLL(const CString& modulePath, LANGID langId, std::string* loaded = nullptr);
    // The language of the libraries' built-in texts (Simplified Chinese).
    static constexpr const char* kBuiltInLanguage = "CHS";
    // What a library does when it starts: detects the languages when the list is still empty, then
    // loads its language file (LoadLangResourceDLL with language 0).
    HINSTANCE LoadLibraryLanguage(const CString& modulePath, std::string* loaded = nullptr);
    // The file of the library that holds `address` (one of its functions), as a module path for the
    // calls above; `fallback` when the system cannot tell.
    static std::string ModuleFileName(const void* address, const char* fallback);
    int ResetDetectedLanguage() {
        m_locales.clear();
        return 1;
    }
    const std::vector<LCID>& Locales() const { return m_locales; }

    // The locale's three-letter language abbreviation ("CHS", "ENU", ...), "LOC" for 2048, empty when
    // the locale is unknown.
    static std::string LanguageAbbreviation(LCID locale);
    // The POSIX locale name of an abbreviation ("CHS" -> "zh_CN"); empty when it is unknown.
    static std::string LocaleNameOfAbbreviation(const std::string& abbrev);
    // The locale of a POSIX locale name ("zh_CN.UTF-8" -> 2052); 0 for "C", "POSIX" or an unknown one.
    static LCID LocaleFromName(const std::string& name);
    // A specific locale as it is; a language without its country gets its default country; the
    // user and system default locales become the detected ones.
    static LCID ConvertDefaultLocale(LCID locale);
    // The library name of a module path ("/usr/lib/libhemrin.so" or "C:\x\hemrin.dll" -> "hemrin").
    static std::string LibraryName(const CString& modulePath);
    // The language file of that library and abbreviation ("hemrin_CHS.res").
    static std::string LanguageFileName(const CString& modulePath, const std::string& abbrev);
    // The abbreviations LoadLangResourceDLL tries, in order, up to the first unknown one.
    std::vector<std::string> CandidateAbbreviations(LANGID langId) const;

    // Where the system's locale name comes from; tests replace it. Returns the previous source.
    using LocaleSource = std::function<std::string()>;
    static LocaleSource SetSystemLocaleSource(LocaleSource source);

protected:
    LCID AddLocale(LCID locale);
    LCID AddLangId(LANGID langId) { return AddLocale(langId); }

private:
    std::vector<LCID> m_locales;
};

extern CMultiLanguage cfg_languages;

// What a library's application object does for its resources: its own module, or that module with
// the language file that the user's languages pick laid over it. Hemrin's, Pravolt's and Lumvane's
// application objects are such objects.
class CLibraryApp {
public:
    // module: the library's resource module name; languages: the detector it uses; anchor: a
    // function of the library, whose file names its language files.
    CLibraryApp(const char* module, CMultiLanguage& languages, void (*anchor)())
        : m_module(module), m_languages(languages), m_anchor(anchor) {}
    ~CLibraryApp();
    CLibraryApp(const CLibraryApp&) = delete;
    CLibraryApp& operator=(const CLibraryApp&) = delete;

    // Detects the languages when nobody did yet and loads the library's language file. Runs once, on
    // the first call of GetResourceHandle (the resources of the library register while it loads, in
    // an order of their own).
    BOOL InitInstance();
    // Lets the language file go; the built-in texts again.
    int ExitInstance();
    // The library's resource module (with its language file when one was loaded).
    HINSTANCE GetResourceHandle();

    HINSTANCE m_hInstance = nullptr;

protected:
    HINSTANCE m_hLanguageLibrary = nullptr;  // the module when its language file loaded, else null

private:
    const char* m_module;
    CMultiLanguage& m_languages;
    void (*m_anchor)();
    bool m_initialised = false;
};

// Hemrin's application object.
class CHemrinApp : public CLibraryApp {
public:
    CHemrinApp();
    // The module with its language file, when one loaded.
    HINSTANCE& langLibrary = m_hLanguageLibrary;
};

extern CHemrinApp theHemrinApp;

// The handle every dialog of Hemrin runs under (with CResourceScope).
inline HINSTANCE HemrinResourceHandle() { return theHemrinApp.GetResourceHandle(); }
