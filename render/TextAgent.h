#pragma once
// The texture font every OpenGL view draws its annotation texts with (FreeType glyphs on atlas
// pages). The font file is found once per process and shared by every agent; each agent holds its
// own font object, because the font's glyph textures live in the context of the view that draws them.
#include "platform/CString.h"

class FTFont;

class CTextAgent {
public:
    CTextAgent();
    ~CTextAgent();
    CTextAgent(const CTextAgent&) = delete;
    CTextAgent& operator=(const CTextAgent&) = delete;

    // Finds the font file when no agent did yet, then creates this agent's font (size 36 at 72 dots
    // per inch, display lists on). A second call does nothing.
    void Init();
    // Attaches an additional metrics file to the font's face.
    void SetFont(const CString& path);
    FTFont* GetFont() const { return m_pFont; }
    // Deletes the glyphs' textures and lists in the current context; they are made again as texts
    // are drawn.
    void DropGLObjects();

    // The TrueType file every agent loads; empty until the first Init.
    static CString m_strFontName;
    // Looks for the font file: the program's own "Tahoma.ttf" (in its data folder "Fonts") when it
    // holds the Chinese annotation characters, else the best CJK outline font fontconfig knows; the
    // message "默认的字符文件不存在!" and then any outline font when none has them. Nothing is
    // written anywhere.
    static CString FindFontFile();

private:
    FTFont* m_pFont = nullptr;
};
