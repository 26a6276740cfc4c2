#include "platform/Resources.h"

#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

const char* kScript = R"(// a small library
STRINGTABLE
BEGIN
    57345 "Ready"
    32852 "显示或隐藏主工具栏\n主工具栏"
END
MENU 146
BEGIN
    POPUP "视图（&V）"
    BEGIN
        MENUITEM "主工具栏", 32852, CHECKED
        MENUITEM SEPARATOR
        POPUP "渲染模式"
        BEGIN
            MENUITEM "Shade", 32855, GRAYED
        END
    END
END
ACCELERATORS 146
BEGIN
    "c", 32831, VIRTKEY
    "R", 33078, VIRTKEY, SHIFT
    VK_F5, 32900, VIRTKEY, CONTROL, ALT
    0x41, 32981, VIRTKEY, CONTROL
END
DIALOG 259, 0, 0, 138, 87
CAPTION "自动保存"
FONT 8, "MS Shell Dlg"
STYLE POPUP CAPTION SYSMENU
BEGIN
    CHECKBOX 263, "自动保存", 7, 7, 60, 10, GROUP
    EDITTEXT 264, "", 7, 22, 40, 14, NUMBER
    PICTURE -1, "", 0, 0, 10, 10, BITMAP 138
    COMBOBOX 5018, "", 1, 2, 3, 4, DROPDOWNLIST, ITEMS "a ""b""" "c"
END
TOOLBAR 121, 32, 32
BEGIN
    BUTTON 32893
    SEPARATOR
    BUTTON 32869
END
CURSOR 144 "rotate.cur", 8, 9
)";

ResFileLoader FakeFiles() {
    return [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name == "rotate.cur") return std::vector<std::uint8_t>{1, 2, 3};
        return std::nullopt;
    };
}

} // namespace

TEST(Resources, ScriptReadsEveryKind) {
    ResourceSet s = ResourceSet::Parse(kScript, "test.rc", FakeFiles());
    EXPECT_EQ(s.strings.at(32852), "显示或隐藏主工具栏\n主工具栏");

    const ResMenu& m = s.menus.at(146);
    ASSERT_EQ(m.items.size(), 1u);
    const ResMenuItem& view = m.items[0];
    EXPECT_TRUE(view.popup);
    ASSERT_EQ(view.items.size(), 3u);
    EXPECT_EQ(view.items[0].id, 32852u);
    EXPECT_TRUE(view.items[0].checked);
    EXPECT_TRUE(view.items[1].separator);
    EXPECT_TRUE(view.items[2].items[0].grayed);

    const ResAccelTable& a = s.accelerators.at(146);
    EXPECT_EQ(a.Find('C', false, false, false), 32831u);  // letters are upper-cased
    EXPECT_EQ(a.Find('C', true, false, false), 0u);       // modifiers must match exactly
    EXPECT_EQ(a.Find('R', false, true, false), 33078u);
    EXPECT_EQ(a.Find(VK_F5, true, false, true), 32900u);
    EXPECT_EQ(a.Find('A', true, false, false), 32981u);

    const ResDialog& d = s.dialogs.at(259);
    EXPECT_EQ(d.caption, "自动保存");
    EXPECT_EQ(d.rect, CRect(0, 0, 138, 87));
    EXPECT_EQ(d.fontFace, "MS Shell Dlg");
    EXPECT_EQ(d.style, rs::Popup | rs::Caption | rs::SysMenu);
    ASSERT_EQ(d.controls.size(), 4u);
    EXPECT_EQ(d.controls[0].kind, ResCtl::CheckBox);
    EXPECT_EQ(d.controls[0].flags, rs::Group);
    EXPECT_EQ(d.FindControl(264)->rect, CRect(7, 22, 47, 36));
    EXPECT_EQ(d.controls[2].id, -1);
    EXPECT_EQ(d.controls[2].bitmap, 138u);
    EXPECT_EQ(d.FindControl(5018)->items, (std::vector<CString>{CString("a \"b\""), CString("c")}));

    EXPECT_EQ(s.toolbars.at(121).buttons, (std::vector<UINT>{32893, 0, 32869}));
    const ResFile& cur = s.files.at({int(ResFileKind::Cursor), 144});
    EXPECT_EQ(cur.bytes.size(), 3u);
    EXPECT_EQ(cur.hotY, 9);
}

TEST(Resources, MalformedScriptsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n1 \"a\"\n", "END missing"},
        {"STRINGTABLE\nBEGIN\n1 \"a\"\n1 \"b\"\nEND\n", ":4: id 1 is defined twice"},
        {"STRINGTABLE\nBEGIN\n1 \"open\nEND\n", "unterminated string"},
        {"MENU 1\nBEGIN\nMENUITEM \"x\", 5, BOLD\nEND\n", "unknown menu flag BOLD"},
        {"ACCELERATORS 1\nBEGIN\nVK_NOPE, 5\nEND\n", "unknown key VK_NOPE"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nKNOB 1, \"\", 0, 0, 1, 1\nEND\n", "unknown control kind KNOB"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nLTEXT 3, \"\", 0, 0, 1, 1\nLTEXT 3, \"\", 0, 0, 1, 1\nEND\n", "appears twice"},
        {"DIALOG 1, 0, 0, 10, 10\nBEGIN\nLTEXT 3, \"\", 0, 0, -1, 1\nEND\n", "negative control size"},
        {"BITMAP 7 \"missing.png\"\n", "file not found: missing.png"},
        {"MENU 70000\nBEGIN\nEND\n", "0..65535"},
        {"WIDGET 3\n", "unknown resource kind WIDGET"},
        {"STRINGTABLE\nBEGIN\n1 \"a\" 2\nEND\n", "unexpected words"},
    };
    for (const Case& c : cases) {
        try {
            ResourceSet::Parse(c.text, "bad.rc", FakeFiles());
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("bad.rc:", 0), 0u) << e.what();
        }
    }
}

// Popups nest to a fixed depth; a damaged script nesting 20 000 levels fails with its line, not the stack.
TEST(Resources, PopupNestingIsBounded) {
    auto nested = [](int levels) {
        std::string t = "MENU 1\nBEGIN\n";
        for (int i = 0; i < levels; ++i) t += "POPUP \"p\"\nBEGIN\n";
        t += "MENUITEM \"x\", 5\n";
        for (int i = 0; i <= levels; ++i) t += "END\n";
        return t;
    };
    ResourceSet ok = ResourceSet::Parse(nested(31), "ok.rc", FakeFiles());
    const std::vector<ResMenuItem>* items = &ok.menus.at(1).items;
    int depth = 0;
    while (!items->empty() && items->front().popup) {
        items = &items->front().items;
        ++depth;
    }
    EXPECT_EQ(depth, 31);
    for (int levels : {32, 20000}) {
        try {
            ResourceSet::Parse(nested(levels), "deep.rc", FakeFiles());
            ADD_FAILURE() << levels << " levels accepted";
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("deep.rc:65: popups nested deeper than 32"), std::string::npos) << e.what();
        }
    }
}

TEST(Resources, LanguageFileReplacesWhatItNamesAndChainFindsModules) {
    corvane::testing::ScopedHome home;
    ResourceModule* lib = RegisterResourceModule("testlib", ResourceSet::Parse(kScript, "testlib.rc", FakeFiles()));
    ResourceModule* other = RegisterResourceModule(
        "otherlib", ResourceSet::Parse("STRINGTABLE\nBEGIN\n57345 \"Other\"\n7 \"seven\"\nEND\n", "o.rc", {}));

    const std::string dir = (home.path() / "Languages").string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/testlib_ENU.res") << "STRINGTABLE\nBEGIN\n57345 \"Done\"\nEND\n"
                                               "DIALOG 259, 0, 0, 138, 87\nCAPTION \"Auto save\"\nBEGIN\nEND\n";
    std::ofstream(dir + "/testlib_DEU.res") << "STRINGTABLE\nBEGIN\n57345 \"kaputt\n";
    std::ofstream(dir + "/testlib_FRA.res") << "BITMAP 1 \"../../etc/passwd\"\n";

    std::string error;
    EXPECT_FALSE(lib->LoadLanguage(dir, "JPN", &error));  // none there
    EXPECT_FALSE(lib->HasLanguage());
    ASSERT_TRUE(lib->LoadLanguage(dir, "ENU", &error)) << error;
    EXPECT_EQ(*lib->FindString(57345), "Done");
    EXPECT_EQ(*lib->FindString(32852), "显示或隐藏主工具栏\n主工具栏");  // not named: built-in
    EXPECT_EQ(lib->FindDialog(259)->caption, "Auto save");
    EXPECT_TRUE(lib->FindDialog(259)->controls.empty());  // a named resource is replaced whole
    EXPECT_NE(lib->FindMenu(146), nullptr);

    // A broken language file is refused and the loaded one stays.
    EXPECT_FALSE(lib->LoadLanguage(dir, "DEU", &error));
    EXPECT_NE(error.find("unterminated"), std::string::npos);
    EXPECT_FALSE(lib->LoadLanguage(dir, "FRA", &error));  // files outside its folder are not read
    EXPECT_EQ(*lib->FindString(57345), "Done");
    // A file line naming a folder, and a language file that is a folder: a clear error, nothing thrown.
    for (const char* line : {"ICON 2 \".\"\n", "BITMAP 3 \"sub\"\n", "CURSOR 4 \"sub/\"\n"}) {
        SCOPED_TRACE(line);
        std::filesystem::create_directories(dir + "/sub");
        std::ofstream(dir + "/testlib_ITA.res") << "STRINGTABLE\nBEGIN\n57345 \"Fatto\"\nEND\n" << line;
        error.clear();
        EXPECT_FALSE(lib->LoadLanguage(dir, "ITA", &error));
        EXPECT_NE(error.find("testlib_ITA.res:5: cannot read"), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_EQ(*lib->FindString(57345), "Done");
    }
    std::filesystem::create_directories(dir + "/testlib_ESP.res");
    EXPECT_FALSE(lib->LoadLanguage(dir, "ESP", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    {
        CResourceScope scope(other);
        EXPECT_EQ(LoadResString(57345), "Other");
        EXPECT_EQ(LoadResString(32852), "显示或隐藏主工具栏\n主工具栏");  // found in the next module
    }
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    CString s;
    EXPECT_TRUE(AfxLoadString(7, s));
    EXPECT_EQ(s, "seven");
    EXPECT_FALSE(AfxLoadString(8, s));
    lib->ClearLanguage();
    EXPECT_EQ(*lib->FindString(57345), "Ready");
}

// The texts the code shows: a language file's TEXTS translate them through any module, the arguments of
// a pattern land where the translation puts them, and a translation that would format other arguments
// than its built-in text is refused with its line.
TEST(Resources, CodeTextsTranslateKeepingTheirPlaceholders) {
    corvane::testing::ScopedHome home;
    ResourceModule* lib = RegisterResourceModule("textlib", ResourceSet::Parse("", "textlib.rc", {}));
    const std::string dir = (home.path() / "Languages").string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/textlib_ENU.res") << "TEXTS\nBEGIN\n"
                                               "    \"无法打开该文件!\" \"Cannot open the file.\"\n"
                                               "    \"请输入介于%1和%2之间的数值。\" \"Enter a value from %1 to %2.\"\n"
                                               "    \"第%1块纸样在%2上\" \"on %2, piece %1\"\n"
                                               "    \"变形量：  %.2f%%\" \"Strain: %.2f%%\"\nEND\n";
    EXPECT_EQ(Tr("无法打开该文件!"), "无法打开该文件!");  // no language loaded: the built-in text
    std::string error;
    ASSERT_TRUE(lib->LoadLanguage(dir, "ENU", &error)) << error;
    EXPECT_EQ(Tr("无法打开该文件!"), "Cannot open the file.");
    EXPECT_EQ(Tr("保存数据失败!"), "保存数据失败!");  // not translated: as it is
    EXPECT_EQ(TrArgs("请输入介于%1和%2之间的数值。", "0.10", std::string("25.00")), "Enter a value from 0.10 to 25.00.");
    EXPECT_EQ(TrArgs("第%1块纸样在%2上", 3, CString("A4")), "on A4, piece 3");
    CString strain;
    strain.Format(Tr("变形量：  %.2f%%"), 12.5);
    EXPECT_EQ(strain, "Strain: 12.50%");
    EXPECT_EQ(FormatArgs("%1 of %3: 100%", {"a", "b"}), "a of %3: 100%");  // a missing argument stays

    EXPECT_EQ(TextPlaceholders("范围 %d～%-6.2lf, %2 与 %1 (%%)"),
              (std::vector<std::string>{"%d", "%-6.2lf", "%%", "%1", "%2"}));
    const char* refused[] = {
        "\"共%d个\" \"%s in all\"",        // another conversion
        "\"共%d个\" \"%d of %d\"",         // one more
        "\"%1和%2\" \"%1 and %3\"",        // another argument
        "\"到 %s\" \"to %s (100%)\"",      // a stray '%' reads an argument too
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        std::ofstream(dir + "/textlib_DEU.res") << "TEXTS\nBEGIN\n" << line << "\nEND\n";
        EXPECT_FALSE(lib->LoadLanguage(dir, "DEU", &error));
        EXPECT_NE(error.find("textlib_DEU.res:3: the translation of"), std::string::npos) << error;
    }
    std::ofstream(dir + "/textlib_DEU.res") << "TEXTS\nBEGIN\n\"a\" \"b\"\n\"a\" \"c\"\nEND\n";
    EXPECT_FALSE(lib->LoadLanguage(dir, "DEU", &error));
    EXPECT_NE(error.find("translated twice"), std::string::npos) << error;
    EXPECT_EQ(Tr("无法打开该文件!"), "Cannot open the file.");  // the loaded language stays
    lib->ClearLanguage();
    EXPECT_EQ(Tr("无法打开该文件!"), "无法打开该文件!");
}
