#pragma once
// Resources in our own script form: menus, accelerators, string tables, dialog templates, toolbars,
// bitmaps, cursors and icons. Each library's res/<library>.rc is compiled into the library at build
// time (tools: corvane_resources() in CMake); a language file Languages/<library>_<LLL>.res of the same
// form replaces the built-in resources it names (strings one by one, every other resource whole).
//
// Lookup goes through a chain as the original's resource handles did: the current module first,
// then every other registered module in registration order.
//
// Form (one statement a line, commas optional, "//" comments):
//   STRINGTABLE / BEGIN / 57345 "Ready" / END
//   MENU 128 / BEGIN / POPUP "&File" / BEGIN / MENUITEM "&New\tCtrl+N", 57600 / MENUITEM SEPARATOR / END / END
//   ACCELERATORS 128 / BEGIN / "N", 57600, VIRTKEY, CONTROL / VK_F6, 57681, VIRTKEY, SHIFT / END
//   DIALOG 5110, 0, 0, 257, 148 / CAPTION "信息" / FONT 8, "MS Shell Dlg" / STYLE POPUP CAPTION SYSMENU CENTER
//   BEGIN / EDITTEXT 4081, "", 65, 7, 54, 14, AUTOHSCROLL / COMBOBOX 5018, "", 196, 110, 54, 60, DROPDOWN,
//          ITEMS "Spring" "Summer" / END
//   TOOLBAR 146, 32, 32 / BEGIN / BUTTON 32770 / SEPARATOR / END
//   BITMAP 320 "bitmaps/main.png"     CURSOR 144 "cursors/rotate.png", 8, 8     ICON 128 "icons/main.png"
//   TEXTS / BEGIN / "无法打开该文件!" "Cannot open the file." / END
// TEXTS belong in language files: each line gives a text the code shows (its built-in Chinese form, as
// the code passes it to Tr) and that text in the file's language.
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct ResMenuItem {
    CString text;      // may hold "\t" and the shortcut text
    UINT id = 0;       // 0 for popups and separators
    bool popup = false;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::vector<ResMenuItem> items;  // of a popup
};

struct ResMenu {
    UINT id = 0;
    std::vector<ResMenuItem> items;
};

struct ResAccel {
    UINT key = 0;  // virtual-key code ('A'..'Z', '0'..'9', VK_*)
    bool ctrl = false, shift = false, alt = false;
    UINT cmd = 0;
};

struct ResAccelTable {
    UINT id = 0;
    std::vector<ResAccel> entries;
    // The command of the first entry for exactly this key and modifier state; 0 when none.
    UINT Find(UINT key, bool ctrl, bool shift, bool alt) const;
};

// Control kinds of dialog templates.
enum class ResCtl {
    LText, RText, CText, GroupBox, Frame, Picture, Edit, PushButton, DefPushButton, CheckBox, RadioButton,
    ComboBox, ListBox, ListControl, Progress, Slider, Spin, Custom
};

// Control and dialog style flags of our script.
namespace rs {
constexpr UINT Group = 1u << 0, Hidden = 1u << 1, Disabled = 1u << 2, ReadOnly = 1u << 3, MultiLine = 1u << 4,
               VScroll = 1u << 5, AutoHScroll = 1u << 6, DropDown = 1u << 7, DropDownList = 1u << 8,
               Sort = 1u << 9, OwnerDraw = 1u << 10, Report = 1u << 11, IconView = 1u << 12,
               SingleSel = 1u << 13, Sunken = 1u << 14, Flat = 1u << 15, Password = 1u << 16, Number = 1u << 17,
               Manual = 1u << 18, NoTabStop = 1u << 19;
// Dialog styles.
constexpr UINT Popup = 1u << 0, Caption = 1u << 1, SysMenu = 1u << 2, NoClose = 1u << 3, Center = 1u << 4,
               DlgHidden = 1u << 5, Extended = 1u << 6, Child = 1u << 7, ModalFrame = 1u << 8;
} // namespace rs

struct ResControl {
    ResCtl kind = ResCtl::LText;
    int id = -1;
    CString text;
    CRect rect;          // dialog units: left, top, right, bottom
    UINT flags = 0;      // rs::Group ...
    UINT bitmap = 0;     // picture controls
    std::vector<CString> items;  // combo and list boxes
};

struct ResDialog {
    UINT id = 0;
    CString caption;
    CRect rect;  // dialog units
    CString fontFace;
    int fontSize = 0;
    UINT style = 0;  // rs::Popup ...
    std::vector<ResControl> controls;  // in tab order
    const ResControl* FindControl(int id) const;
};

struct ResToolbar {
    UINT id = 0;
    int cx = 16, cy = 15;
    std::vector<UINT> buttons;  // 0 is a separator
};

enum class ResFileKind { Bitmap, Cursor, Icon };

struct ResFile {
    ResFileKind kind = ResFileKind::Bitmap;
    UINT id = 0;
    std::string name;  // as written in the script
    std::vector<std::uint8_t> bytes;
    int hotX = 0, hotY = 0;  // cursors
};

// A script that cannot be read: the message names the source and line.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the bytes of a file named in a script (relative to the script); nullopt when missing.
using ResFileLoader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

// The resources of one script.
struct ResourceSet {
    std::map<UINT, CString> strings;
    std::map<UINT, ResMenu> menus;
    std::map<UINT, ResAccelTable> accelerators;
    std::map<UINT, ResDialog> dialogs;
    std::map<UINT, ResToolbar> toolbars;
    std::map<std::pair<int, UINT>, ResFile> files;  // (kind, id)
    std::map<std::string, CString> texts;            // built-in text -> translation (TEXTS)

    // Throws ResourceError on a syntax error, a duplicate id or a missing file.
    static ResourceSet Parse(const std::string& text, const std::string& sourceName, const ResFileLoader& loader);
};

// One library's resources: the built-in set and, when loaded, a language set over it.
class ResourceModule {
public:
    ResourceModule(std::string name, ResourceSet builtin);

    const std::string& Name() const { return name_; }

    const CString* FindString(UINT id) const;
    const ResMenu* FindMenu(UINT id) const;
    const ResAccelTable* FindAccelerators(UINT id) const;
    const ResDialog* FindDialog(UINT id) const;
    const ResToolbar* FindToolbar(UINT id) const;
    const ResFile* FindFile(ResFileKind kind, UINT id) const;
    // The loaded language's translation of a text the code shows; null when it has none.
    const CString* FindText(const std::string& source) const;
    // The resources of the loaded language file alone; null when none is loaded.
    const ResourceSet* Language() const { return language_.get(); }
    const ResourceSet& BuiltIn() const { return builtin_; }

    // Reads a language file of the same form; false (and the old state kept) when it is missing or
    // malformed, with the reason in *error.
    bool LoadLanguageFile(const std::string& path, std::string* error = nullptr);
    void ClearLanguage() { language_.reset(); }
    bool HasLanguage() const { return language_ != nullptr; }
    // Languages/<name>_<LLL>.res in the folder given; false when there is none.
    bool LoadLanguage(const std::string& languagesDir, const std::string& abbrev, std::string* error = nullptr);

private:
    std::string name_;
    ResourceSet builtin_;
    std::unique_ptr<ResourceSet> language_;
};

// Registers a module under its library name (replacing one of the same name); the compiled-in
// resources of each library call it while the library loads.
ResourceModule* RegisterResourceModule(const std::string& name, ResourceSet set);
ResourceModule* FindResourceModule(const std::string& name);
std::vector<ResourceModule*> ResourceModules();

struct EmbeddedResFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
// Called by the code the resource compiler writes.
ResourceModule* RegisterEmbeddedResources(const char* module, const char* script, std::size_t scriptSize,
                                          const EmbeddedResFile* files, std::size_t fileCount);

// The chain lookups: the current module first, then the others.
const CString* FindResString(UINT id);
const ResMenu* FindResMenu(UINT id);
const ResAccelTable* FindResAccelerators(UINT id);
const ResDialog* FindResDialog(UINT id);
const ResToolbar* FindResToolbar(UINT id);
const ResFile* FindResFile(ResFileKind kind, UINT id);
// The string of id, empty when there is none.
CString LoadResString(UINT id);

// A text the code shows, in the interface language: the translation a loaded language file gives it
// (any module's), else the text itself. The code keeps its texts in their built-in Chinese form.
CString Tr(const char* source);
// Marks a text that a table or constant holds for Tr at the place it is shown.
constexpr const char* TrNoop(const char* source) { return source; }
// Tr of a pattern whose %1 ... %9 then take the arguments, so a translation can put the numbers and
// names where its language wants them.
CString FormatArgs(const CString& pattern, const std::vector<std::string>& args);
inline std::string TrArg(const char* s) { return s ? s : ""; }
inline std::string TrArg(const std::string& s) { return s; }
inline std::string TrArg(const CString& s) { return s.str(); }
inline std::string TrArg(int n) { return std::to_string(n); }
template <class... A>
CString TrArgs(const char* pattern, const A&... args) {
    return FormatArgs(Tr(pattern), {TrArg(args)...});
}
// The placeholders of a text in order: printf conversions ("%d", "%.2f", "%%") and the argument
// numbers of TrArgs ("%1"), each as written. A translation must keep them (TEXTS refuses one that does
// not), so that formatting it reads the same arguments.
std::vector<std::string> TextPlaceholders(const std::string& text);
// A command's string read as "status prompt\ntooltip": without a line feed the whole text is both.
struct CommandTexts {
    CString prompt, tip;
};
CommandTexts LoadCommandTexts(UINT id);

} // namespace platform

using HINSTANCE = platform::ResourceModule*;
// The module searched first; null searches the modules in registration order.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
BOOL AfxLoadString(UINT id, CString& out);

// Makes a module the current one for its lifetime, then restores the previous one.
class CResourceScope {
public:
    explicit CResourceScope(HINSTANCE module) : old_(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
    ~CResourceScope() { AfxSetResourceHandle(old_); }
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    HINSTANCE old_;
};
