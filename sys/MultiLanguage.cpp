// Language detection from the POSIX locale settings and the choice of a library's language file.
#include "sys/MultiLanguage.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/Paths.h"
#include "sys/Log.h"

CMultiLanguage cfg_languages;
CHemrinApp theHemrinApp;

namespace {

struct LocaleEntry {
    const char* name;  // language_COUNTRY; the first entry of a language is its default country
    LCID lcid;
    const char* abbrev;
};

// The abbreviations are the ones Windows reports (LOCALE_SABBREVLANGNAME), which name the files.
constexpr LocaleEntry kLocales[] = {
    {"zh_CN", 0x0804, "CHS"}, {"zh_TW", 0x0404, "CHT"}, {"zh_HK", 0x0C04, "ZHH"}, {"zh_SG", 0x1004, "ZHI"},
    {"zh_MO", 0x1404, "ZHM"}, {"en_US", 0x0409, "ENU"}, {"en_GB", 0x0809, "ENG"}, {"en_AU", 0x0C09, "ENA"},
    {"en_CA", 0x1009, "ENC"}, {"en_NZ", 0x1409, "ENZ"}, {"en_IE", 0x1809, "ENI"}, {"ja_JP", 0x0411, "JPN"},
    {"ko_KR", 0x0412, "KOR"}, {"de_DE", 0x0407, "DEU"}, {"de_CH", 0x0807, "DES"}, {"de_AT", 0x0C07, "DEA"},
    {"fr_FR", 0x040C, "FRA"}, {"fr_BE", 0x080C, "FRB"}, {"fr_CA", 0x0C0C, "FRC"}, {"fr_CH", 0x100C, "FRS"},
    {"it_IT", 0x0410, "ITA"}, {"es_ES", 0x0C0A, "ESN"}, {"es_MX", 0x080A, "ESM"}, {"pt_BR", 0x0416, "PTB"},
    {"pt_PT", 0x0816, "PTG"}, {"ru_RU", 0x0419, "RUS"}, {"nl_NL", 0x0413, "NLD"}, {"nl_BE", 0x0813, "NLB"},
    {"pl_PL", 0x0415, "PLK"}, {"tr_TR", 0x041F, "TRK"}, {"th_TH", 0x041E, "THA"}, {"vi_VN", 0x042A, "VIT"},
    {"sv_SE", 0x041D, "SVE"}, {"da_DK", 0x0406, "DAN"}, {"nb_NO", 0x0414, "NOR"}, {"fi_FI", 0x040B, "FIN"},
    {"cs_CZ", 0x0405, "CSY"}, {"hu_HU", 0x040E, "HUN"}, {"el_GR", 0x0408, "ELL"}, {"he_IL", 0x040D, "HEB"},
    {"ar_SA", 0x0401, "ARA"}, {"id_ID", 0x0421, "IND"}, {"ms_MY", 0x043E, "MSL"}, {"uk_UA", 0x0422, "UKR"},
};

const LocaleEntry* FindByLcid(LCID lcid) {
    for (const LocaleEntry& e : kLocales)
        if (e.lcid == lcid) return &e;
    return nullptr;
}

// The default locale of a primary language (the low 10 bits).
LCID DefaultOfPrimary(LCID primary) {
    for (const LocaleEntry& e : kLocales)
        if ((e.lcid & 0x3FF) == primary) return e.lcid;
    return 0;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// LC_ALL, LC_MESSAGES, LANG: the first that is set decides the language of messages.
std::string UserLocaleName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = Env(var);
        if (!v.empty()) return v;
    }
    return std::string();
}

// The C (POSIX) locale, which every unset setting falls back to: its messages are English.
bool IsCLocale(const std::string& name) {
    const std::string base = name.substr(0, name.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

// The locale of a setting, with the C locale read as US English; 0 when the language is unknown.
LCID LocaleOfSetting(const std::string& name) {
    return IsCLocale(name) ? LCID(0x0409) : CMultiLanguage::LocaleFromName(name);
}

// The LANG line of the system's locale configuration.
std::string ReadSystemLocale() {
    for (const char* path : {"/etc/default/locale", "/etc/locale.conf"}) {
        std::ifstream in(path);
        std::string line;
        int lines = 0;
        while (in && std::getline(in, line) && ++lines < 200) {
            const auto at = line.find("LANG=");
            if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
            std::string v = line.substr(at + 5, 64);
            if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1);
            while (!v.empty() && (v.back() == '"' || v.back() == '\'' || v.back() == '\r' || v.back() == ' '))
                v.pop_back();
            return v;
        }
    }
    return std::string();
}

CMultiLanguage::LocaleSource& SystemSource() {
    static CMultiLanguage::LocaleSource source;
    return source;
}

// The user's interface languages in the desktop's order, as gettext reads them: the LANGUAGE list,
// else the messages locale. A messages locale of plain "C" (or none) means untranslated texts, and
// then LANGUAGE does not count.
std::vector<LCID> InterfaceLocales() {
    std::vector<LCID> out;
    const std::string messages = UserLocaleName();
    const std::string base = messages.substr(0, messages.find('@'));
    if (!base.empty() && base != "C" && base != "POSIX") {
        const std::string list = Env("LANGUAGE");
        for (std::size_t start = 0; start < list.size();) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (const LCID l = CMultiLanguage::LocaleFromName(list.substr(start, end - start))) out.push_back(l);
            start = end + 1;
        }
    }
    if (out.empty())
        if (const LCID l = LocaleOfSetting(messages)) out.push_back(l);
    return out;
}

// The user's language: the first of the interface languages.
LCID UserLocale() {
    const std::vector<LCID> l = InterfaceLocales();
    return l.empty() ? 0 : l.front();
}

// The system's locale setting; the user's when the system names none.
LCID SystemLocale() {
    const std::string name = SystemSource() ? SystemSource()() : ReadSystemLocale();
    return name.empty() ? UserLocale() : LocaleOfSetting(name);
}

void HemrinAnchor() {}

} // namespace

// ---------------------------------------------------------------------------------------------

CMultiLanguage::LocaleSource CMultiLanguage::SetSystemLocaleSource(LocaleSource source) {
    LocaleSource old = std::move(SystemSource());
    SystemSource() = std::move(source);
    return old;
}

LCID CMultiLanguage::LocaleFromName(const std::string& name) {
    std::string n = name.substr(0, name.find_first_of(".@"));
    for (char& c : n)
        if (c == '-') c = '_';
    if (n.empty() || n == "C" || n == "POSIX") return 0;
    const std::string lang = n.substr(0, n.find('_'));
    for (const LocaleEntry& e : kLocales)
        if (n == e.name) return e.lcid;
    // A language alone, or with a country we do not know: the language's default country.
    for (const LocaleEntry& e : kLocales)
        if (std::string_view(e.name).substr(0, std::string_view(e.name).find('_')) == lang) return e.lcid;
    return 0;
}

std::string CMultiLanguage::LanguageAbbreviation(LCID locale) {
    if (locale == LOCALE_SYSTEM_DEFAULT) return "LOC";
    const LocaleEntry* e = FindByLcid(locale & 0xFFFF);
    return e ? e->abbrev : std::string();
}

std::string CMultiLanguage::LocaleNameOfAbbreviation(const std::string& abbrev) {
    for (const LocaleEntry& e : kLocales)
        if (abbrev == e.abbrev) return e.name;
    return std::string();
}

LCID CMultiLanguage::ConvertDefaultLocale(LCID locale) {
    if (locale == LOCALE_SYSTEM_DEFAULT) return SystemLocale();
    if (locale == LOCALE_USER_DEFAULT || locale == 0) return UserLocale();
    if ((locale & 0xFC00) == 0) return DefaultOfPrimary(locale & 0x3FF);  // no country given
    return locale;
}

LCID CMultiLanguage::AddLocale(LCID locale) {
    for (LCID l : m_locales)
        if (l == locale) return locale;
    if (m_locales.size() >= kMaxLocales) return 0;
    m_locales.push_back(ConvertDefaultLocale(locale));
    if (m_locales.size() >= kMaxLocales) return 0;
    m_locales.push_back(ConvertDefaultLocale(locale & 0x3FF));
    return locale & 0xFFFF;
}

LANGID CMultiLanguage::DetectLangID() {
    const LANGID user = LANGID(UserLocale());
    if (user) AddLangId(user);
    if (const LANGID system = LANGID(SystemLocale())) AddLangId(system);
    return user;
}

LANGID CMultiLanguage::DetectUILanguage() {
    for (const LCID l : InterfaceLocales()) AddLocale(l);
    if (const LCID l = SystemLocale()) AddLocale(l);
    if (m_locales.size() >= kMaxLocales) m_locales.back() = LOCALE_SYSTEM_DEFAULT;
    else m_locales.push_back(LOCALE_SYSTEM_DEFAULT);
    return LANGID(m_locales.front() & 0xFFFF);
}

std::string CMultiLanguage::LibraryName(const CString& modulePath) {
    std::string name = platform::PathFileName(modulePath.str());
    const auto so = name.find(".so");
    if (so != std::string::npos) name.resize(so);
    else name = platform::PathFileTitle(name);
    if (name.size() > 3 && name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    return name;
}

std::string CMultiLanguage::LanguageFileName(const CString& modulePath, const std::string& abbrev) {
    return LibraryName(modulePath) + "_" + abbrev + ".res";
}

std::vector<std::string> CMultiLanguage::CandidateAbbreviations(LANGID langId) const {
    std::vector<LCID> candidates;
    if (langId) candidates.push_back(langId);
    for (LCID l : m_locales)
        if (l) candidates.push_back(l);
    std::vector<std::string> out;
    for (LCID l : candidates) {
        std::string a = LanguageAbbreviation(l);
        if (a.empty()) break;  // an unknown locale ends the search
        out.push_back(std::move(a));
    }
    return out;
}

HINSTANCE CMultiLanguage::LoadLangResourceDLL(const CString& modulePath, LANGID langId, std::string* loaded) {
    if (loaded) loaded->clear();
    platform::ResourceModule* module = platform::FindResourceModule(LibraryName(modulePath));
    if (!module) return nullptr;
    for (const std::string& abbrev : CandidateAbbreviations(langId)) {
        const std::string path =
            platform::FindDataPath(platform::PathJoin("Languages", LanguageFileName(modulePath, abbrev)));
        std::string error;
        if (!path.empty()) {
            if (module->LoadLanguageFile(path, &error)) {
                if (loaded) *loaded = abbrev;
                return module;
            }
            // A broken language file is passed over; the built-in texts stay.
            cLog.PutLog(3, "Language", (path + ": " + error).c_str());
        }
        // The built-in texts are in this language: a later candidate (the system's language, say)
        // must not replace them for a user who reads it.
        if (abbrev == kBuiltInLanguage) break;
    }
    return nullptr;
}

HINSTANCE CMultiLanguage::LoadLibraryLanguage(const CString& modulePath, std::string* loaded) {
    if (m_locales.empty()) {
        DetectLangID();
        DetectUILanguage();
    }
    return LoadLangResourceDLL(modulePath, 0, loaded);
}

std::string CMultiLanguage::ModuleFileName(const void* address, const char* fallback) {
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname && *info.dli_fname) return info.dli_fname;
    return fallback;
}

// ---------------------------------------------------------------------------------------------

CLibraryApp::~CLibraryApp() {
    if (m_hLanguageLibrary) m_hLanguageLibrary->ClearLanguage();
}

BOOL CLibraryApp::InitInstance() {
    m_initialised = true;
    m_hInstance = platform::FindResourceModule(m_module);
    m_hLanguageLibrary = m_languages.LoadLibraryLanguage(
        CString(CMultiLanguage::ModuleFileName(reinterpret_cast<const void*>(m_anchor), m_module)));
    if (m_hLanguageLibrary) m_hInstance = m_hLanguageLibrary;
    return TRUE;
}

int CLibraryApp::ExitInstance() {
    if (m_hLanguageLibrary) m_hLanguageLibrary->ClearLanguage();
    m_hLanguageLibrary = nullptr;
    m_hInstance = platform::FindResourceModule(m_module);
    m_initialised = false;
    return 0;
}

HINSTANCE CLibraryApp::GetResourceHandle() {
    if (!m_initialised) InitInstance();
    return m_hInstance;
}

CHemrinApp::CHemrinApp() : CLibraryApp("hemrin", cfg_languages, &HemrinAnchor) {}
