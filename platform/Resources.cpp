#include "platform/Resources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

struct Token {
    enum Kind { Word, Number, String } kind;
    std::string text;
    long long number = 0;
};

struct Line {
    int lineNo = 0;
    std::vector<Token> tokens;
};

[[noreturn]] void Fail(const std::string& source, int line, const std::string& what) {
    throw ResourceError(source + ":" + std::to_string(line) + ": " + what);
}

std::vector<Line> Tokenize(const std::string& text, const std::string& source) {
    std::vector<Line> lines;
    Line cur;
    cur.lineNo = 1;
    size_t i = 0;
    const size_t n = text.size();
    auto endLine = [&] {
        if (!cur.tokens.empty()) lines.push_back(std::move(cur));
        cur = Line{};
    };
    int lineNo = 1;
    cur.lineNo = lineNo;
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            endLine();
            cur.lineNo = ++lineNo;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            bool closed = false;
            while (i < n) {
                char d = text[i++];
                if (d == '"') {
                    if (i < n && text[i] == '"') { s += '"'; ++i; continue; }  // "" inside a string
                    closed = true;
                    break;
                }
                if (d == '\n') break;
                if (d == '\\' && i < n) {
                    char e = text[i++];
                    switch (e) {
                    case 'n': s += '\n'; break;
                    case 't': s += '\t'; break;
                    case '\\': s += '\\'; break;
                    case '"': s += '"'; break;
                    default: Fail(source, lineNo, std::string("unknown escape \\") + e);
                    }
                    continue;
                }
                s += d;
            }
            if (!closed) Fail(source, lineNo, "unterminated string");
            cur.tokens.push_back({Token::String, std::move(s)});
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && i + 1 < n &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])))) ++j;
            std::string word = text.substr(i, j - i);
            long long v = 0;
            const bool neg = word[0] == '-';
            std::string digits = neg ? word.substr(1) : word;
            int base = 10;
            if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
                base = 16;
                digits = digits.substr(2);
            }
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
            if (ec != std::errc() || p != digits.data() + digits.size()) Fail(source, lineNo, "bad number " + word);
            cur.tokens.push_back({Token::Number, word, neg ? -v : v});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            cur.tokens.push_back({Token::Word, text.substr(i, j - i)});
            i = j;
        } else {
            Fail(source, lineNo, std::string("unexpected character '") + c + "'");
        }
    }
    endLine();
    return lines;
}

const std::map<std::string, UINT>& VirtualKeys() {
    static const std::map<std::string, UINT> keys = {
        {"VK_BACK", VK_BACK},     {"VK_TAB", VK_TAB},         {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE},
        {"VK_SPACE", VK_SPACE},   {"VK_PRIOR", VK_PRIOR},     {"VK_NEXT", VK_NEXT},     {"VK_END", VK_END},
        {"VK_HOME", VK_HOME},     {"VK_LEFT", VK_LEFT},       {"VK_UP", VK_UP},         {"VK_RIGHT", VK_RIGHT},
        {"VK_DOWN", VK_DOWN},     {"VK_INSERT", VK_INSERT},   {"VK_DELETE", VK_DELETE}, {"VK_F1", VK_F1},
        {"VK_F2", VK_F2},         {"VK_F3", VK_F3},           {"VK_F4", VK_F4},         {"VK_F5", VK_F5},
        {"VK_F6", VK_F6},         {"VK_F7", VK_F7},           {"VK_F8", VK_F8},         {"VK_F9", VK_F9},
        {"VK_F10", VK_F10},       {"VK_F11", VK_F11},         {"VK_F12", VK_F12},       {"VK_ADD", 0x6B},
        {"VK_SUBTRACT", 0x6D},    {"VK_OEM_PLUS", 0xBB},      {"VK_OEM_MINUS", 0xBD},
    };
    return keys;
}

class Parser {
public:
    Parser(const std::string& text, const std::string& source, const ResFileLoader& loader)
        : lines_(Tokenize(text, source)), source_(source), loader_(loader) {}

    ResourceSet Run() {
        while (pos_ < lines_.size()) {
            const Line& l = lines_[pos_];
            const std::string head = Word(l, 0);
            if (head == "STRINGTABLE") StringTable();
            else if (head == "MENU") Menu();
            else if (head == "ACCELERATORS") Accelerators();
            else if (head == "DIALOG") Dialog();
            else if (head == "TOOLBAR") Toolbar();
            else if (head == "BITMAP") File(ResFileKind::Bitmap);
            else if (head == "CURSOR") File(ResFileKind::Cursor);
            else if (head == "ICON") File(ResFileKind::Icon);
            else if (head == "TEXTS") Texts();
            else Fail(source_, l.lineNo, "unknown resource kind " + head);
        }
        return std::move(set_);
    }

private:
    std::string Word(const Line& l, size_t i) const {
        if (i >= l.tokens.size() || l.tokens[i].kind != Token::Word)
            Fail(source_, l.lineNo, "a word was expected");
        return l.tokens[i].text;
    }
    long long Num(const Line& l, size_t i) const {
        if (i >= l.tokens.size() || l.tokens[i].kind != Token::Number)
            Fail(source_, l.lineNo, "a number was expected");
        return l.tokens[i].number;
    }
    UINT Id(const Line& l, size_t i) const {
        const long long v = Num(l, i);
        if (v < 0 || v > 0xFFFF) Fail(source_, l.lineNo, "resource ids lie in 0..65535");
        return UINT(v);
    }
    std::string Str(const Line& l, size_t i) const {
        if (i >= l.tokens.size() || l.tokens[i].kind != Token::String)
            Fail(source_, l.lineNo, "a quoted text was expected");
        return l.tokens[i].text;
    }
    bool IsWord(const Line& l, size_t i, const char* w) const {
        return i < l.tokens.size() && l.tokens[i].kind == Token::Word && l.tokens[i].text == w;
    }
    void ExpectCount(const Line& l, size_t n) const {
        if (l.tokens.size() != n) Fail(source_, l.lineNo, "unexpected words at the end of the line");
    }
    const Line& Next(const char* inside) {
        if (pos_ >= lines_.size())
            Fail(source_, lines_.empty() ? 0 : lines_.back().lineNo, std::string("END missing in ") + inside);
        return lines_[pos_++];
    }
    void Begin(const char* inside) {
        const Line& l = Next(inside);
        if (!IsWord(l, 0, "BEGIN") || l.tokens.size() != 1) Fail(source_, l.lineNo, "BEGIN expected");
    }
    template <class M>
    void CheckNew(const M& m, UINT id, const Line& l) const {
        if (m.count(id)) Fail(source_, l.lineNo, "id " + std::to_string(id) + " is defined twice");
    }

    void StringTable() {
        ExpectCount(lines_[pos_++], 1);
        Begin("STRINGTABLE");
        for (;;) {
            const Line& l = Next("STRINGTABLE");
            if (IsWord(l, 0, "END")) break;
            const UINT id = Id(l, 0);
            ExpectCount(l, 2);
            CheckNew(set_.strings, id, l);
            set_.strings[id] = CString(Str(l, 1));
        }
    }

    // Deeper popups are a damaged script: every user of a menu (copies, the windows) walks it recursively.
    static constexpr int kMaxPopupDepth = 32;

    void MenuItems(std::vector<ResMenuItem>& out, int depth = 1) {
        Begin("MENU");
        for (;;) {
            const Line& l = Next("MENU");
            if (IsWord(l, 0, "END")) break;
            ResMenuItem item;
            if (IsWord(l, 0, "POPUP")) {
                item.popup = true;
                item.text = CString(Str(l, 1));
                Flags(l, 2, item);
                if (depth >= kMaxPopupDepth)
                    Fail(source_, l.lineNo, "popups nested deeper than " + std::to_string(kMaxPopupDepth) + " levels");
                MenuItems(item.items, depth + 1);
            } else if (IsWord(l, 0, "MENUITEM") && IsWord(l, 1, "SEPARATOR")) {
                ExpectCount(l, 2);
                item.separator = true;
            } else if (IsWord(l, 0, "MENUITEM")) {
                item.text = CString(Str(l, 1));
                item.id = Id(l, 2);
                Flags(l, 3, item);
            } else {
                Fail(source_, l.lineNo, "POPUP or MENUITEM expected");
            }
            out.push_back(std::move(item));
        }
    }
    void Flags(const Line& l, size_t from, ResMenuItem& item) const {
        for (size_t i = from; i < l.tokens.size(); ++i) {
            const std::string w = Word(l, i);
            if (w == "GRAYED") item.grayed = true;
            else if (w == "CHECKED") item.checked = true;
            else Fail(source_, l.lineNo, "unknown menu flag " + w);
        }
    }

    void Menu() {
        const Line& h = lines_[pos_++];
        ResMenu m;
        m.id = Id(h, 1);
        ExpectCount(h, 2);
        CheckNew(set_.menus, m.id, h);
        MenuItems(m.items);
        set_.menus[m.id] = std::move(m);
    }

    void Accelerators() {
        const Line& h = lines_[pos_++];
        ResAccelTable t;
        t.id = Id(h, 1);
        ExpectCount(h, 2);
        CheckNew(set_.accelerators, t.id, h);
        Begin("ACCELERATORS");
        for (;;) {
            const Line& l = Next("ACCELERATORS");
            if (IsWord(l, 0, "END")) break;
            ResAccel a;
            if (l.tokens.empty()) continue;
            const Token& k = l.tokens[0];
            if (k.kind == Token::String) {
                if (k.text.size() != 1 || !std::isalnum(static_cast<unsigned char>(k.text[0])))
                    Fail(source_, l.lineNo, "an accelerator key is one letter or digit");
                a.key = UINT(std::toupper(static_cast<unsigned char>(k.text[0])));
            } else if (k.kind == Token::Word) {
                auto it = VirtualKeys().find(k.text);
                if (it == VirtualKeys().end()) Fail(source_, l.lineNo, "unknown key " + k.text);
                a.key = it->second;
            } else {
                a.key = UINT(k.number);
            }
            a.cmd = Id(l, 1);
            for (size_t i = 2; i < l.tokens.size(); ++i) {
                const std::string w = Word(l, i);
                if (w == "VIRTKEY") continue;
                if (w == "CONTROL") a.ctrl = true;
                else if (w == "SHIFT") a.shift = true;
                else if (w == "ALT") a.alt = true;
                else Fail(source_, l.lineNo, "unknown accelerator flag " + w);
            }
            t.entries.push_back(a);
        }
        set_.accelerators[t.id] = std::move(t);
    }

    static const std::map<std::string, ResCtl>& Kinds() {
        static const std::map<std::string, ResCtl> kinds = {
            {"LTEXT", ResCtl::LText},         {"RTEXT", ResCtl::RText},
            {"CTEXT", ResCtl::CText},         {"GROUPBOX", ResCtl::GroupBox},
            {"FRAME", ResCtl::Frame},         {"PICTURE", ResCtl::Picture},
            {"EDITTEXT", ResCtl::Edit},       {"PUSHBUTTON", ResCtl::PushButton},
            {"DEFPUSHBUTTON", ResCtl::DefPushButton}, {"CHECKBOX", ResCtl::CheckBox},
            {"RADIOBUTTON", ResCtl::RadioButton},     {"COMBOBOX", ResCtl::ComboBox},
            {"LISTBOX", ResCtl::ListBox},     {"LISTCONTROL", ResCtl::ListControl},
            {"PROGRESS", ResCtl::Progress},   {"SLIDER", ResCtl::Slider},
            {"SPIN", ResCtl::Spin},           {"CUSTOM", ResCtl::Custom},
        };
        return kinds;
    }
    static const std::map<std::string, UINT>& ControlFlags() {
        static const std::map<std::string, UINT> f = {
            {"GROUP", rs::Group},         {"HIDDEN", rs::Hidden},         {"DISABLED", rs::Disabled},
            {"READONLY", rs::ReadOnly},   {"MULTILINE", rs::MultiLine},   {"VSCROLL", rs::VScroll},
            {"AUTOHSCROLL", rs::AutoHScroll}, {"DROPDOWN", rs::DropDown}, {"DROPDOWNLIST", rs::DropDownList},
            {"SORT", rs::Sort},           {"OWNERDRAW", rs::OwnerDraw},   {"REPORT", rs::Report},
            {"ICONVIEW", rs::IconView},   {"SINGLESEL", rs::SingleSel},   {"SUNKEN", rs::Sunken},
            {"FLAT", rs::Flat},           {"PASSWORD", rs::Password},     {"NUMBER", rs::Number},
            {"MANUAL", rs::Manual},       {"NOTABSTOP", rs::NoTabStop},
        };
        return f;
    }

    void Dialog() {
        const Line& h = lines_[pos_++];
        ResDialog d;
        d.id = Id(h, 1);
        ExpectCount(h, 6);
        CheckNew(set_.dialogs, d.id, h);
        d.rect = CRect(int(Num(h, 2)), int(Num(h, 3)), int(Num(h, 2) + Num(h, 4)), int(Num(h, 3) + Num(h, 5)));
        for (;;) {
            if (pos_ >= lines_.size()) Fail(source_, h.lineNo, "BEGIN missing in DIALOG");
            const Line& l = lines_[pos_];
            if (IsWord(l, 0, "BEGIN")) break;
            ++pos_;
            if (IsWord(l, 0, "CAPTION")) {
                d.caption = CString(Str(l, 1));
                ExpectCount(l, 2);
            } else if (IsWord(l, 0, "FONT")) {
                d.fontSize = int(Num(l, 1));
                d.fontFace = CString(Str(l, 2));
                ExpectCount(l, 3);
            } else if (IsWord(l, 0, "STYLE")) {
                static const std::map<std::string, UINT> styles = {
                    {"POPUP", rs::Popup},   {"CAPTION", rs::Caption},   {"SYSMENU", rs::SysMenu},
                    {"NOCLOSE", rs::NoClose}, {"CENTER", rs::Center},   {"HIDDEN", rs::DlgHidden},
                    {"EXTENDED", rs::Extended}, {"CHILD", rs::Child},   {"MODALFRAME", rs::ModalFrame}};
                for (size_t i = 1; i < l.tokens.size(); ++i) {
                    auto it = styles.find(Word(l, i));
                    if (it == styles.end()) Fail(source_, l.lineNo, "unknown dialog style " + l.tokens[i].text);
                    d.style |= it->second;
                }
            } else {
                Fail(source_, l.lineNo, "CAPTION, FONT, STYLE or BEGIN expected");
            }
        }
        Begin("DIALOG");
        for (;;) {
            const Line& l = Next("DIALOG");
            if (IsWord(l, 0, "END")) break;
            auto kind = Kinds().find(Word(l, 0));
            if (kind == Kinds().end()) Fail(source_, l.lineNo, "unknown control kind " + l.tokens[0].text);
            ResControl c;
            c.kind = kind->second;
            const long long id = Num(l, 1);
            if (id < -1 || id > 0xFFFF) Fail(source_, l.lineNo, "control ids lie in -1..65535");
            c.id = int(id);
            c.text = CString(Str(l, 2));
            const long long x = Num(l, 3), y = Num(l, 4), w = Num(l, 5), hgt = Num(l, 6);
            if (w < 0 || hgt < 0) Fail(source_, l.lineNo, "negative control size");
            c.rect = CRect(int(x), int(y), int(x + w), int(y + hgt));
            for (size_t i = 7; i < l.tokens.size(); ++i) {
                const std::string w2 = Word(l, i);
                if (w2 == "ITEMS") {
                    for (++i; i < l.tokens.size(); ++i) c.items.push_back(CString(Str(l, i)));
                    break;
                }
                if (w2 == "BITMAP") {
                    c.bitmap = Id(l, ++i);
                    continue;
                }
                auto f = ControlFlags().find(w2);
                if (f == ControlFlags().end()) Fail(source_, l.lineNo, "unknown control flag " + w2);
                c.flags |= f->second;
            }
            if (c.id != -1 && d.FindControl(c.id))
                Fail(source_, l.lineNo, "control id " + std::to_string(c.id) + " appears twice");
            d.controls.push_back(std::move(c));
        }
        set_.dialogs[d.id] = std::move(d);
    }

    void Toolbar() {
        const Line& h = lines_[pos_++];
        ResToolbar t;
        t.id = Id(h, 1);
        ExpectCount(h, 4);
        CheckNew(set_.toolbars, t.id, h);
        t.cx = int(Num(h, 2));
        t.cy = int(Num(h, 3));
        Begin("TOOLBAR");
        for (;;) {
            const Line& l = Next("TOOLBAR");
            if (IsWord(l, 0, "END")) break;
            if (IsWord(l, 0, "SEPARATOR")) {
                ExpectCount(l, 1);
                t.buttons.push_back(0);
            } else if (IsWord(l, 0, "BUTTON")) {
                ExpectCount(l, 2);
                const UINT id = Id(l, 1);
                if (id == 0) Fail(source_, l.lineNo, "button id 0 is the separator");
                t.buttons.push_back(id);
            } else {
                Fail(source_, l.lineNo, "BUTTON or SEPARATOR expected");
            }
        }
        set_.toolbars[t.id] = std::move(t);
    }

    void Texts() {
        ExpectCount(lines_[pos_++], 1);
        Begin("TEXTS");
        for (;;) {
            const Line& l = Next("TEXTS");
            if (IsWord(l, 0, "END")) break;
            std::string source = Str(l, 0);
            CString translation(Str(l, 1));
            ExpectCount(l, 2);
            if (set_.texts.count(source)) Fail(source_, l.lineNo, "the text \"" + source + "\" is translated twice");
            // The code formats a translation as it formats the built-in text: other placeholders
            // would read arguments that are not there.
            if (TextPlaceholders(source) != TextPlaceholders(translation.str()))
                Fail(source_, l.lineNo, "the translation of \"" + source + "\" changes its placeholders");
            set_.texts.emplace(std::move(source), std::move(translation));
        }
    }

    void File(ResFileKind kind) {
        const Line& l = lines_[pos_++];
        ResFile f;
        f.kind = kind;
        f.id = Id(l, 1);
        f.name = Str(l, 2);
        if (kind == ResFileKind::Cursor && l.tokens.size() == 5) {
            f.hotX = int(Num(l, 3));
            f.hotY = int(Num(l, 4));
        } else {
            ExpectCount(l, 3);
        }
        const auto key = std::make_pair(int(kind), f.id);
        if (set_.files.count(key)) Fail(source_, l.lineNo, "id " + std::to_string(f.id) + " is defined twice");
        std::optional<std::vector<std::uint8_t>> bytes;
        try {
            if (loader_) bytes = loader_(f.name);
        } catch (const std::exception& e) {
            Fail(source_, l.lineNo, "cannot read " + f.name + ": " + e.what());
        }
        if (!bytes) Fail(source_, l.lineNo, "file not found: " + f.name);
        f.bytes = std::move(*bytes);
        set_.files[key] = std::move(f);
    }

    std::vector<Line> lines_;
    size_t pos_ = 0;
    std::string source_;
    const ResFileLoader& loader_;
    ResourceSet set_;
};

struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<ResourceModule>> modules;
    ResourceModule* current = nullptr;
};

Registry& Reg() {
    static Registry r;
    return r;
}

template <class F>
auto ChainFind(F find) -> decltype(find(static_cast<const ResourceModule*>(nullptr))) {
    Registry& r = Reg();
    if (r.current)
        if (auto* p = find(r.current)) return p;
    for (auto& m : r.modules)
        if (m.get() != r.current)
            if (auto* p = find(m.get())) return p;
    return nullptr;
}

template <class M>
auto FindIn(const M& m, UINT id) -> const typename M::mapped_type* {
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

} // namespace

UINT ResAccelTable::Find(UINT key, bool ctrl, bool shift, bool alt) const {
    for (const ResAccel& a : entries)
        if (a.key == key && a.ctrl == ctrl && a.shift == shift && a.alt == alt) return a.cmd;
    return 0;
}

const ResControl* ResDialog::FindControl(int controlId) const {
    for (const ResControl& c : controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

ResourceSet ResourceSet::Parse(const std::string& text, const std::string& sourceName, const ResFileLoader& loader) {
    return Parser(text, sourceName, loader).Run();
}

ResourceModule::ResourceModule(std::string name, ResourceSet builtin)
    : name_(std::move(name)), builtin_(std::move(builtin)) {}

#define CORVANE_FIND(member)                                                     \
    if (language_)                                                               \
        if (auto* p = FindIn(language_->member, id)) return p;                   \
    return FindIn(builtin_.member, id);

const CString* ResourceModule::FindString(UINT id) const { CORVANE_FIND(strings) }
const ResMenu* ResourceModule::FindMenu(UINT id) const { CORVANE_FIND(menus) }
const ResAccelTable* ResourceModule::FindAccelerators(UINT id) const { CORVANE_FIND(accelerators) }
const ResDialog* ResourceModule::FindDialog(UINT id) const { CORVANE_FIND(dialogs) }
const ResToolbar* ResourceModule::FindToolbar(UINT id) const { CORVANE_FIND(toolbars) }
#undef CORVANE_FIND

const CString* ResourceModule::FindText(const std::string& source) const {
    if (!language_) return nullptr;
    auto it = language_->texts.find(source);
    return it == language_->texts.end() ? nullptr : &it->second;
}

const ResFile* ResourceModule::FindFile(ResFileKind kind, UINT id) const {
    const auto key = std::make_pair(int(kind), id);
    if (language_) {
        auto it = language_->files.find(key);
        if (it != language_->files.end()) return &it->second;
    }
    auto it = builtin_.files.find(key);
    return it == builtin_.files.end() ? nullptr : &it->second;
}

namespace {

// The bytes of a regular file: a folder, a device or a pipe named by outside input is refused, and a
// failing read raises std::runtime_error. Nothing when the file does not exist.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return std::nullopt;
    if (!std::filesystem::is_regular_file(status)) throw std::runtime_error("not a regular file");
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot be opened");
    std::vector<std::uint8_t> bytes;
    char buf[65536];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) bytes.insert(bytes.end(), buf, buf + f.gcount());
    if (f.bad()) throw std::runtime_error("read error");
    return bytes;
}

}  // namespace

bool ResourceModule::LoadLanguageFile(const std::string& path, std::string* error) {
    std::optional<std::vector<std::uint8_t>> file;
    try {
        file = ReadRegularFile(path);
    } catch (const std::exception& e) {
        if (error) *error = path + ": " + e.what();
        return false;
    }
    if (!file) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    const std::string text(file->begin(), file->end());
    const auto slash = path.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    ResFileLoader loader = [dir](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        // Files of a language file stay inside its folder.
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) return std::nullopt;
        return ReadRegularFile(dir + name);
    };
    try {
        language_ = std::make_unique<ResourceSet>(ResourceSet::Parse(text, path, loader));
    } catch (const ResourceError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

bool ResourceModule::LoadLanguage(const std::string& languagesDir, const std::string& abbrev, std::string* error) {
    std::string dir = languagesDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return LoadLanguageFile(dir + name_ + "_" + abbrev + ".res", error);
}

ResourceModule* RegisterResourceModule(const std::string& name, ResourceSet set) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto module = std::make_unique<ResourceModule>(name, std::move(set));
    for (auto& m : r.modules) {
        if (m->Name() == name) {
            if (r.current == m.get()) r.current = module.get();
            m = std::move(module);
            return m.get();
        }
    }
    r.modules.push_back(std::move(module));
    return r.modules.back().get();
}

ResourceModule* FindResourceModule(const std::string& name) {
    for (auto& m : Reg().modules)
        if (m->Name() == name) return m.get();
    return nullptr;
}

std::vector<ResourceModule*> ResourceModules() {
    std::vector<ResourceModule*> out;
    for (auto& m : Reg().modules) out.push_back(m.get());
    return out;
}

ResourceModule* RegisterEmbeddedResources(const char* module, const char* script, std::size_t scriptSize,
                                          const EmbeddedResFile* files, std::size_t fileCount) {
    ResFileLoader loader = [files, fileCount](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        for (std::size_t i = 0; i < fileCount; ++i)
            if (name == files[i].name) return std::vector<std::uint8_t>(files[i].data, files[i].data + files[i].size);
        return std::nullopt;
    };
    // The compiler parsed the same text already, so this cannot fail short of a build fault.
    return RegisterResourceModule(module, ResourceSet::Parse(std::string(script, scriptSize),
                                                             std::string(module) + ".rc", loader));
}

const CString* FindResString(UINT id) { return ChainFind([id](const ResourceModule* m) { return m->FindString(id); }); }
const ResMenu* FindResMenu(UINT id) { return ChainFind([id](const ResourceModule* m) { return m->FindMenu(id); }); }
const ResAccelTable* FindResAccelerators(UINT id) {
    return ChainFind([id](const ResourceModule* m) { return m->FindAccelerators(id); });
}
const ResDialog* FindResDialog(UINT id) { return ChainFind([id](const ResourceModule* m) { return m->FindDialog(id); }); }
const ResToolbar* FindResToolbar(UINT id) {
    return ChainFind([id](const ResourceModule* m) { return m->FindToolbar(id); });
}
const ResFile* FindResFile(ResFileKind kind, UINT id) {
    return ChainFind([kind, id](const ResourceModule* m) { return m->FindFile(kind, id); });
}

CString LoadResString(UINT id) {
    const CString* s = FindResString(id);
    return s ? *s : CString();
}

CString Tr(const char* source) {
    if (!source) return CString();
    const std::string key(source);
    if (const CString* t = ChainFind([&key](const ResourceModule* m) { return m->FindText(key); })) return *t;
    return CString(key);
}

CString FormatArgs(const CString& pattern, const std::vector<std::string>& args) {
    const std::string& p = pattern.str();
    std::string out;
    out.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '%' && i + 1 < p.size() && p[i + 1] >= '1' && p[i + 1] <= '9') {
            const std::size_t n = std::size_t(p[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += p[i];
    }
    return CString(out);
}

std::vector<std::string> TextPlaceholders(const std::string& text) {
    auto in = [&text](std::size_t j, const char* set) { return j < text.size() && text[j] != '\0' && std::strchr(set, text[j]); };
    auto digit = [&text](std::size_t j) { return j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); };
    std::vector<std::string> conversions, arguments;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        while (in(j, "-+ #0")) ++j;
        const bool flags = j > i + 1;
        while (digit(j)) ++j;
        if (j < text.size() && text[j] == '.')
            for (++j; digit(j);) ++j;
        while (in(j, "hlLqjzt")) ++j;
        if (in(j, "diouxXeEfFgGaAcspn%")) {
            conversions.push_back(text.substr(i, j + 1 - i));
            i = j;
        } else if (!flags && in(i + 1, "123456789")) {
            arguments.push_back(text.substr(i, 2));  // an argument of TrArgs
            i += 1;
        } else {
            conversions.push_back("%");  // a stray '%' still reads an argument when the text is formatted
        }
    }
    // The arguments of TrArgs may move about; the printf conversions keep their order.
    std::sort(arguments.begin(), arguments.end());
    conversions.insert(conversions.end(), arguments.begin(), arguments.end());
    return conversions;
}

CommandTexts LoadCommandTexts(UINT id) {
    const CString text = LoadResString(id);
    const int nl = text.Find('\n');
    if (nl < 0) return {text, text};
    return {text.Left(nl), text.Mid(nl + 1)};
}

} // namespace platform

HINSTANCE AfxGetResourceHandle() { return platform::Reg().current; }
void AfxSetResourceHandle(HINSTANCE module) { platform::Reg().current = module; }
BOOL AfxLoadString(UINT id, CString& out) {
    const CString* s = platform::FindResString(id);
    if (!s) return FALSE;
    out = *s;
    return TRUE;
}
