// The English language files against what they translate: every resource of a library's built-in
// (Chinese) script that holds Chinese has its English counterpart of the same shape, every Chinese text
// the code shows is looked up through Tr and has its English text in its library's file, and no English
// text holds a Chinese character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Resources.h"

namespace fs = std::filesystem;
using platform::ResControl;
using platform::ResDialog;
using platform::ResMenuItem;
using platform::ResourceSet;

namespace {

// The libraries with resources, and the source folders whose texts each one's language file holds
// (the libraries below the windows keep theirs in the system library's file).
const std::map<std::string, std::vector<std::string>> kLibraries = {
    {"hemrin", {"platform", "qorb", "sys", "core", "model"}},
    {"pravolt", {"render"}},
    {"lumvane", {"ui"}},
    {"corvane", {"app"}},
};

// Chinese texts of the code that stay Chinese in every language: they are data the design file,
// configuration or exports keep, or names the code compares, not texts shown as the interface's.
const std::set<std::string> kKeptChinese = {
    "层 0", "层 %.0f", "层 %.0f(%d)", "层 %d",  // default layer names, written into the design
    "瞾E%d",                                   // the old form of those names that a design may hold
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether a text holds a CJK character (ideographs, their punctuation and full-width forms).
bool HasChinese(const std::string& text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0xE0 || c > 0xEF) continue;  // the lead byte of a three-byte character
        const unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        if ((cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF))
            return true;
        i += 2;
    }
    return false;
}

ResourceSet ParseScript(const fs::path& p) {
    // The files a script names do not matter here.
    auto anyFile = [](const std::string&) { return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{}); };
    return ResourceSet::Parse(ReadText(p), p.string(), anyFile);
}

bool MenuHasChinese(const std::vector<ResMenuItem>& items) {
    for (const ResMenuItem& i : items)
        if (HasChinese(i.text.str()) || MenuHasChinese(i.items)) return true;
    return false;
}

bool DialogHasChinese(const ResDialog& d) {
    if (HasChinese(d.caption.str()) || HasChinese(d.fontFace.str())) return true;
    for (const ResControl& c : d.controls) {
        if (HasChinese(c.text.str())) return true;
        for (const CString& item : c.items)
            if (HasChinese(item.str())) return true;
    }
    return false;
}

// The shortcut text after the tab of a menu caption ("打开\tCtrl+O" -> "Ctrl+O").
std::string Shortcut(const CString& caption) {
    const auto tab = caption.str().find('\t');
    return tab == std::string::npos ? std::string() : caption.str().substr(tab + 1);
}

void ExpectSameMenu(const std::vector<ResMenuItem>& zh, const std::vector<ResMenuItem>& en, const std::string& where) {
    ASSERT_EQ(zh.size(), en.size()) << where;
    for (std::size_t i = 0; i < zh.size(); ++i) {
        const std::string at = where + " > " + (zh[i].separator ? std::string("separator") : zh[i].text.str());
        EXPECT_EQ(zh[i].id, en[i].id) << at;
        EXPECT_EQ(zh[i].popup, en[i].popup) << at;
        EXPECT_EQ(zh[i].separator, en[i].separator) << at;
        EXPECT_EQ(zh[i].grayed, en[i].grayed) << at;
        EXPECT_EQ(zh[i].checked, en[i].checked) << at;
        EXPECT_EQ(Shortcut(zh[i].text), Shortcut(en[i].text)) << at;
        EXPECT_EQ(zh[i].text.IsEmpty(), en[i].text.IsEmpty()) << at;
        EXPECT_FALSE(HasChinese(en[i].text.str())) << at << ": " << en[i].text.str();
        ExpectSameMenu(zh[i].items, en[i].items, at);
    }
}

void ExpectSameDialog(const ResDialog& zh, const ResDialog& en, const std::string& where) {
    EXPECT_EQ(zh.style, en.style) << where;
    EXPECT_EQ(zh.caption.IsEmpty(), en.caption.IsEmpty()) << where;
    EXPECT_EQ(zh.fontSize, en.fontSize) << where;
    EXPECT_FALSE(HasChinese(en.caption.str()) || HasChinese(en.fontFace.str())) << where << ": " << en.caption.str();
    ASSERT_EQ(zh.controls.size(), en.controls.size()) << where;
    for (std::size_t i = 0; i < zh.controls.size(); ++i) {
        const ResControl& a = zh.controls[i];
        const ResControl& b = en.controls[i];
        const std::string at = where + " control " + std::to_string(i) + " (" + std::to_string(a.id) + " " + a.text.str() + ")";
        EXPECT_EQ(a.kind, b.kind) << at;
        EXPECT_EQ(a.id, b.id) << at;
        EXPECT_EQ(a.flags, b.flags) << at;
        EXPECT_EQ(a.bitmap, b.bitmap) << at;
        EXPECT_EQ(a.items.size(), b.items.size()) << at;
        EXPECT_EQ(a.text.IsEmpty(), b.text.IsEmpty()) << at;
        EXPECT_FALSE(b.rect.IsRectEmpty() && !a.rect.IsRectEmpty()) << at;
        EXPECT_FALSE(HasChinese(b.text.str())) << at << ": " << b.text.str();
        for (const CString& item : b.items) EXPECT_FALSE(HasChinese(item.str())) << at << ": " << item.str();
    }
}

// ---- the texts of the code ----

struct Literal {
    std::string text;  // as the program sees it (escapes read)
    std::string file;
    int line = 0;
    bool wrapped = false;  // the argument of Tr, TrArgs or TrNoop
};

// The string literals of a C++ source with comments left out; adjacent literals are one text.
std::vector<Literal> Literals(const std::string& src, const std::string& file) {
    std::vector<Literal> out;
    std::size_t i = 0;
    int line = 1;
    std::string before;  // the code since the last literal, to tell what it is the argument of
    bool joinNext = false;
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            const std::size_t end = src.find("*/", i + 2);
            for (std::size_t k = i; k < std::min(end, src.size()); ++k) line += src[k] == '\n';
            i = end == std::string::npos ? src.size() : end + 2;
            continue;
        }
        if (c == '\'') {  // a character literal
            i += (i + 1 < src.size() && src[i + 1] == '\\') ? 4 : 3;
            before += "'c'";
            joinNext = false;
            continue;
        }
        if (c != '"') {
            if (!std::isspace(static_cast<unsigned char>(c))) joinNext = false;
            before += c;
            ++i;
            continue;
        }
        std::string text;
        for (++i; i < src.size() && src[i] != '"'; ++i) {
            if (src[i] == '\\' && i + 1 < src.size()) {
                const char e = src[++i];
                text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                text += src[i];
            }
        }
        ++i;
        if (joinNext && !out.empty()) {
            out.back().text += text;
        } else {
            std::size_t end = before.find_last_not_of(" \t\n");
            const std::string head = end == std::string::npos ? std::string() : before.substr(0, end + 1);
            auto endsWith = [&head](const char* s) {
                const std::string t(s);
                return head.size() >= t.size() && head.compare(head.size() - t.size(), t.size(), t) == 0;
            };
            out.push_back({text, file, line, endsWith("Tr(") || endsWith("TrArgs(") || endsWith("TrNoop(")});
        }
        before.clear();
        joinNext = true;
    }
    return out;
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext != ".cpp" && ext != ".h") return false;
    for (const auto& part : p)
        if (part == "tests") return false;
    return true;
}

} // namespace

TEST(EnglishTexts, EveryChineseResourceHasItsEnglishCounterpartOfTheSameShape) {
    const fs::path res = fs::path(CORVANE_SOURCE_DIR) / "res";
    for (const auto& [library, folders] : kLibraries) {
        SCOPED_TRACE(library);
        const ResourceSet zh = ParseScript(res / (library + ".rc"));
        const fs::path enPath = res / "Languages" / (library + "_ENU.res");
        ASSERT_TRUE(fs::exists(enPath));
        const ResourceSet en = ParseScript(enPath);

        for (const auto& [id, text] : zh.strings) {
            if (!HasChinese(text.str())) continue;
            const auto it = en.strings.find(id);
            if (it == en.strings.end()) {
                ADD_FAILURE() << "string " << id << " \"" << text.str() << "\" has no English text";
                continue;
            }
            // The prompt and the tooltip of a command stay apart.
            EXPECT_EQ(std::count(text.str().begin(), text.str().end(), '\n'),
                      std::count(it->second.str().begin(), it->second.str().end(), '\n')) << "string " << id;
        }
        for (const auto& [id, text] : en.strings) {
            EXPECT_TRUE(zh.strings.count(id)) << "English string " << id << " translates nothing";
            EXPECT_FALSE(HasChinese(text.str())) << "string " << id << ": " << text.str();
            EXPECT_FALSE(text.IsEmpty()) << "string " << id;
        }
        for (const auto& [id, menu] : zh.menus) {
            if (!MenuHasChinese(menu.items)) continue;
            const auto it = en.menus.find(id);
            if (it == en.menus.end()) {
                ADD_FAILURE() << "menu " << id << " has no English form";
                continue;
            }
            ExpectSameMenu(menu.items, it->second.items, "menu " + std::to_string(id));
        }
        for (const auto& [id, menu] : en.menus) EXPECT_TRUE(zh.menus.count(id)) << "English menu " << id << " translates nothing";
        for (const auto& [id, dialog] : zh.dialogs) {
            if (!DialogHasChinese(dialog)) continue;
            const auto it = en.dialogs.find(id);
            if (it == en.dialogs.end()) {
                ADD_FAILURE() << "dialog " << id << " \"" << dialog.caption.str() << "\" has no English form";
                continue;
            }
            ExpectSameDialog(dialog, it->second, "dialog " + std::to_string(id));
        }
        for (const auto& [id, d] : en.dialogs) EXPECT_TRUE(zh.dialogs.count(id)) << "English dialog " << id << " translates nothing";
        // Keys, toolbars and pictures are the library's own in every language.
        EXPECT_TRUE(en.accelerators.empty());
        EXPECT_TRUE(en.toolbars.empty());
        EXPECT_TRUE(en.files.empty());
    }
}

TEST(EnglishTexts, EveryChineseTextOfTheCodeGoesThroughTrAndHasItsEnglishText) {
    const fs::path root(CORVANE_SOURCE_DIR);
    for (const auto& [library, folders] : kLibraries) {
        SCOPED_TRACE(library);
        const ResourceSet en = ParseScript(root / "res" / "Languages" / (library + "_ENU.res"));
        std::set<std::string> used;
        for (const std::string& folder : folders) {
            for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
                if (!e.is_regular_file() || !IsSource(e.path())) continue;
                const std::string rel = fs::relative(e.path(), root).string();
                for (const Literal& l : Literals(ReadText(e.path()), rel)) {
                    if (!HasChinese(l.text) || kKeptChinese.count(l.text)) continue;
                    const std::string at = l.file + ":" + std::to_string(l.line) + " \"" + l.text + "\"";
                    EXPECT_TRUE(l.wrapped) << at << " is shown without Tr";
                    used.insert(l.text);
                    const auto it = en.texts.find(l.text);
                    if (it == en.texts.end()) {
                        ADD_FAILURE() << at << " has no English text in " << library << "_ENU.res";
                        continue;
                    }
                    EXPECT_FALSE(HasChinese(it->second.str())) << at << ": " << it->second.str();
                }
            }
        }
        for (const auto& [source, english] : en.texts)
            EXPECT_TRUE(used.count(source)) << "\"" << source << "\" is no text of " << library << "'s code any more";
    }
}
