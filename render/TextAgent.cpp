#include "render/TextAgent.h"

#include <FTGL/ftgl.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "render/GlyphAtlasFont.h"

CString CTextAgent::m_strFontName;

namespace {

// Characters every annotation font must have: the seam-allowance and length labels.
const FcChar32 kProbe[] = {0x7F1D, 0x4EFD, 0x957F, 0x5EA6, 0x0031, 0x002E};

bool Covers(FcCharSet* cs) {
    if (!cs) return false;
    for (FcChar32 c : kProbe)
        if (!FcCharSetHasChar(cs, c)) return false;
    return true;
}

bool IsOutlineFile(const std::string& path) {
    const std::string ext = platform::PathLowerExtension(path);
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".otc";
}

// A file that FreeType opens and that has the probe characters.
bool FileCovers(const std::string& path) {
    FcBlanks* blanks = nullptr;
    int count = 0;
    FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, blanks, &count);
    if (!p) return false;
    FcCharSet* cs = nullptr;
    const bool ok = FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && Covers(cs);
    FcPatternDestroy(p);
    return ok;
}

// The fonts fontconfig ranks for a Chinese sans-serif text, best first; with `covering` only those
// holding the probe characters.
std::string FontconfigFont(bool covering) {
    if (!FcInit()) return {};
    std::string found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("Tahoma,sans-serif:lang=zh-cn:outline=true"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont && found.empty(); ++i) {
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        const std::string path = reinterpret_cast<const char*>(file);
        if (!IsOutlineFile(path)) continue;
        if (covering && !(FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch && Covers(cs)))
            continue;
        found = path;
    }
    if (set) FcFontSetDestroy(set);
    FcPatternDestroy(pat);
    return found;
}

} // namespace

CString CTextAgent::FindFontFile() {
    // The program's own copy first: its data folder is read-only to us, never a system folder.
    const std::string own = platform::FindDataPath(platform::PathJoin("Fonts", "Tahoma.ttf"));
    if (!own.empty() && FileCovers(own)) return CString(own);
    std::string path = FontconfigFont(true);
    if (!path.empty()) return CString(path);
    AfxMessageBox(platform::Tr("默认的字符文件不存在!"));
    path = FontconfigFont(false);
    if (!path.empty()) return CString(path);
    return CString(own.empty() ? std::string("Tahoma.ttf") : own);
}

CTextAgent::CTextAgent() = default;

CTextAgent::~CTextAgent() {
    delete m_pFont;
    m_pFont = nullptr;
}

void CTextAgent::Init() {
    if (m_strFontName.IsEmpty()) m_strFontName = FindFontFile();
    if (m_pFont) return;
    m_pFont = new CGlyphAtlasFont(m_strFontName.GetString());
    // A file FreeType cannot open leaves the agent without a font: its texts draw nothing.
    if (m_pFont->Error() != 0) {
        delete m_pFont;
        m_pFont = nullptr;
        return;
    }
    m_pFont->FaceSize(36, 72);
    m_pFont->UseDisplayList(true);
}

void CTextAgent::SetFont(const CString& path) {
    if (m_pFont) m_pFont->Attach(path.GetString());
}
