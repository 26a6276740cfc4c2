// Language detection, the candidates in order, the file names they form, and loading a language file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Resources.h"
#include "sys/MultiLanguage.h"

namespace fs = std::filesystem;

namespace {

class Languages : public CMultiLanguage {
public:
    using CMultiLanguage::AddLocale;
};

// A locale environment of the test's own: the user's locale, LANGUAGE and the system's locale.
class LocaleEnv : public ::testing::Test {
protected:
    void Set(const char* lang, const char* language, std::string system) {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
        setenv("LANGUAGE", language, 1);
        CMultiLanguage::SetSystemLocaleSource([system] { return system; });
    }
    void TearDown() override { CMultiLanguage::SetSystemLocaleSource(nullptr); }
};

} // namespace

TEST(MultiLanguage, AddLocaleAddsOnceAndStopsAtAThousand) {
    Languages l;
    EXPECT_EQ(l.AddLocale(2057), 2057u);  // the locale, then its language's default
    EXPECT_EQ(l.Locales(), (std::vector<LCID>{2057, 1033}));
    EXPECT_EQ(l.AddLocale(2057), 2057u);
    EXPECT_EQ(l.AddLocale(1033), 1033u);  // found among the appended defaults
    EXPECT_EQ(l.Locales().size(), 2u);

    for (LCID i = 1; l.Locales().size() < 998; ++i) l.AddLocale(0x100000 | (i << 10) | 0x09);
    EXPECT_EQ(l.AddLocale(2052), 2052u);  // 998 + 2
    EXPECT_EQ(l.Locales().size(), 1000u);
    EXPECT_EQ(l.AddLocale(1041), 0u);
    EXPECT_EQ(l.Locales().size(), 1000u);
    l.DetectUILanguage();  // a full list gets 2048 in place of its last entry
    EXPECT_EQ(l.Locales().size(), 1000u);
    EXPECT_EQ(l.Locales().back(), LOCALE_SYSTEM_DEFAULT);

    EXPECT_EQ(l.ResetDetectedLanguage(), 1);
    EXPECT_TRUE(l.Locales().empty());
}

TEST(MultiLanguage, LocaleNamesAndAbbreviations) {
    struct Case {
        const char* name;
        LCID lcid;
        const char* abbrev;
    } cases[] = {
        {"zh_CN.UTF-8", 2052, "CHS"}, {"zh_TW.Big5", 1028, "CHT"}, {"en_US.UTF-8", 1033, "ENU"},
        {"en_GB", 2057, "ENG"},       {"en", 1033, "ENU"},         {"de_LU@euro", 1031, "DEU"},
        {"ja_JP.eucJP", 1041, "JPN"}, {"C.UTF-8", 0, ""},          {"POSIX", 0, ""},
        {"eo", 0, ""},                {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMultiLanguage::LocaleFromName(c.name), c.lcid);
        EXPECT_EQ(CMultiLanguage::LanguageAbbreviation(c.lcid), c.abbrev);
    }
    EXPECT_EQ(CMultiLanguage::LanguageAbbreviation(2048), "LOC");

    EXPECT_EQ(CMultiLanguage::LanguageFileName("/usr/lib/corvane/libhemrin.so", "CHS"), "hemrin_CHS.res");
    EXPECT_EQ(CMultiLanguage::LanguageFileName("C:\\Vantro\\Lumvane.dll", "ENU"), "Lumvane_ENU.res");
    EXPECT_EQ(CMultiLanguage::LanguageFileName("libpravolt.so.1", "LOC"), "pravolt_LOC.res");
}

TEST_F(LocaleEnv, CandidatesInOrderEndingWithTheSystemDefault) {
    Set("zh_CN.UTF-8", "", "en_GB.UTF-8");
    CMultiLanguage l;
    EXPECT_EQ(l.DetectLangID(), 2052);
    EXPECT_EQ(l.DetectUILanguage(), 2052);
    EXPECT_EQ(l.Locales(), (std::vector<LCID>{2052, 2052, 2057, 1033, 2048}));
    EXPECT_EQ(l.CandidateAbbreviations(0), (std::vector<std::string>{"CHS", "CHS", "ENG", "ENU", "LOC"}));
    // A language asked for comes first.
    EXPECT_EQ(l.CandidateAbbreviations(1041).front(), "JPN");
    // One the system cannot name ends the search there.
    EXPECT_TRUE(l.CandidateAbbreviations(0x0436).empty());

    // The interface languages of LANGUAGE come before the system's.
    Set("de_DE.UTF-8", "fr_CA:it", "ja_JP");
    CMultiLanguage ui;
    EXPECT_EQ(ui.DetectUILanguage(), 3084);
    EXPECT_EQ(ui.Locales(), (std::vector<LCID>{3084, 1036, 1040, 1040, 1041, 1041, 2048}));
}

// The settings in the order gettext reads them: LC_ALL, LC_MESSAGES, LANG for the messages locale,
// LANGUAGE over it unless that locale is plain C; the C and POSIX locales and no setting at all are
// English.
TEST_F(LocaleEnv, InterfaceLanguageFollowsTheDesktopsOrder) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* first;  // the first candidate file
    } cases[] = {
        {"", "", "en_US.UTF-8", "", "ENU"},
        {"", "", "en_GB.UTF-8", "", "ENG"},
        {"", "", "zh_CN.UTF-8", "", "CHS"},
        {"", "", "C.UTF-8", "", "ENU"},
        {"", "", "C", "", "ENU"},
        {"", "", "POSIX", "", "ENU"},
        {"", "", "", "", "ENU"},
        {"", "", "C", "zh_CN", "ENU"},                   // plain C: untranslated, whatever LANGUAGE says
        {"", "", "C.UTF-8", "zh_CN:en", "CHS"},          // C.UTF-8 is a locale of its own: LANGUAGE counts
        {"", "", "zh_CN.UTF-8", "en_GB:zh_CN", "ENG"},
        {"", "zh_TW.UTF-8", "en_US.UTF-8", "", "CHT"},   // LC_MESSAGES before LANG
        {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "", "ENU"},  // LC_ALL before both
        {"C", "zh_CN.UTF-8", "", "zh_CN", "ENU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang + "|" + c.language);
        Set(c.lang, c.language, "");
        for (auto [var, value] : {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_MESSAGES", c.lcMessages}})
            if (*value) setenv(var, value, 1);
        CMultiLanguage l;
        l.DetectLangID();
        l.DetectUILanguage();
        const std::vector<std::string> files = l.CandidateAbbreviations(0);
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files.front(), c.first);
        EXPECT_EQ(files.back(), "LOC");
        // Every English locale reaches the US English files through its language's default.
        if (std::string(c.first).rfind("EN", 0) == 0) {
            EXPECT_NE(std::find(files.begin(), files.end(), "ENU"), files.end());
        }
    }
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

TEST_F(LocaleEnv, LoadsTheFirstLanguageFileThatReadsElseKeepsTheBuiltInTexts) {
    Set("de_DE.UTF-8", "", "en_GB.UTF-8");
    // A library of the test's own, so that its files meet no other test's.
    const std::string lib = "langtest" + std::to_string(getpid());
    platform::ResourceSet builtin = platform::ResourceSet::Parse(
        "STRINGTABLE\nBEGIN\n    100 \"确认\"\n    101 \"取消\"\nEND\n", lib + ".rc", {});
    platform::ResourceModule* module = platform::RegisterResourceModule(lib, std::move(builtin));
    const CString modulePath = CString(platform::ProgramDir() + "/lib" + lib + ".so");

    CMultiLanguage l;
    l.DetectLangID();
    l.DetectUILanguage();
    EXPECT_EQ(l.LoadLangResourceDLL(modulePath, 0), nullptr);  // no language files at all
    EXPECT_EQ(*module->FindString(100), "确认");

    const fs::path dir = fs::path(platform::ProgramDir()) / "Languages";
    fs::create_directories(dir);
    const fs::path deu = dir / (lib + "_DEU.res"), eng = dir / (lib + "_ENG.res"), jpn = dir / (lib + "_JPN.res");
    std::ofstream(deu) << "STRINGTABLE\nBEGIN\n    100 \"unclosed\nEND\n";  // broken: passed over
    std::ofstream(eng) << "STRINGTABLE\nBEGIN\n    100 \"OK\"\nEND\n";
    std::ofstream(jpn) << "STRINGTABLE\nBEGIN\n    100 \"了解\"\nEND\n";

    std::string loaded = "stale";
    EXPECT_EQ(l.LoadLangResourceDLL(modulePath, 0, &loaded), module);
    EXPECT_EQ(*module->FindString(100), "OK");
    EXPECT_EQ(loaded, "ENG") << "the file that loaded, past the broken one";
    EXPECT_EQ(CMultiLanguage::LocaleNameOfAbbreviation(loaded), "en_GB");
    EXPECT_EQ(*module->FindString(101), "取消");  // strings it does not name stay
    EXPECT_EQ(l.LoadLangResourceDLL(modulePath, 1041), module);
    EXPECT_EQ(*module->FindString(100), "了解");
    module->ClearLanguage();
    // A library nobody registered has nothing to take texts over.
    EXPECT_EQ(l.LoadLangResourceDLL("/x/libnosuchlib.so", 0), nullptr);

    // A Chinese user on a system whose language is English keeps the built-in Chinese texts: the
    // search ends at the language they are in.
    Set("zh_CN.UTF-8", "", "en_GB.UTF-8");
    CMultiLanguage chinese;
    chinese.DetectLangID();
    chinese.DetectUILanguage();
    EXPECT_EQ(chinese.CandidateAbbreviations(0).front(), "CHS");
    EXPECT_EQ(chinese.LoadLangResourceDLL(modulePath, 0, &loaded), nullptr);
    EXPECT_EQ(*module->FindString(100), "确认");
    EXPECT_EQ(loaded, "");
    EXPECT_EQ(CMultiLanguage::LocaleNameOfAbbreviation(CMultiLanguage::kBuiltInLanguage), "zh_CN");
    EXPECT_EQ(CMultiLanguage::LocaleNameOfAbbreviation("XYZ"), "");
    Set("zh_TW.UTF-8", "", "en_GB.UTF-8");  // Traditional Chinese: no file of its own, then the built-in
    CMultiLanguage traditional;
    traditional.DetectLangID();
    traditional.DetectUILanguage();
    EXPECT_EQ(traditional.LoadLangResourceDLL(modulePath, 0), nullptr);

    for (const fs::path& p : {deu, eng, jpn}) fs::remove(p);
    std::error_code ec;
    fs::remove(dir, ec);  // only when empty
}

TEST(MultiLanguage, HemrinWithoutALanguageFileShowsItsBuiltInChineseTexts) {
    HINSTANCE h = HemrinResourceHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, platform::FindResourceModule("hemrin"));
    EXPECT_EQ(theHemrinApp.langLibrary, nullptr);
    EXPECT_FALSE(cfg_languages.Locales().empty());
    EXPECT_EQ(cfg_languages.Locales().back(), LOCALE_SYSTEM_DEFAULT);
    const platform::ResDialog* info = h->FindDialog(5110);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->caption, "信息");
    ASSERT_NE(h->FindDialog(5010), nullptr);
    EXPECT_EQ(h->FindDialog(5090)->caption, "设置测量单位和精度");
    EXPECT_EQ(theHemrinApp.ExitInstance(), 0);
}
