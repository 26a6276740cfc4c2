#pragma once
// Outline fonts for OpenGL text: a font described the GDI way is found through fontconfig, its glyphs
// come from FreeType outlines, are tessellated with GLU and compiled into display lists (the glyph in
// em units, extruded towards -z, followed by the move to the next glyph's origin).
//
// Glyph lists are built once per font and character code in each OpenGL context and shared by every
// text that uses them; UseFontOutlines gives the caller its own list that calls the shared one, so a
// caller may delete its lists freely. Everything here needs a current OpenGL context and runs on the
// user-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace qorb {

// The metrics of one glyph in em units (the font's em square is 1).
struct GLYPHMETRICSFLOAT {
    float gmfBlackBoxX = 0;
    float gmfBlackBoxY = 0;
    struct {
        float x = 0, y = 0;
    } gmfptGlyphOrigin;  // upper left corner of the black box
    float gmfCellIncX = 0;
    float gmfCellIncY = 0;
};

// One character of a text: its code in the disk encoding (the byte, lead x 256 + trail for a
// double-byte character, the four bytes big-endian for a four-byte one) and the character itself.
struct OutlineChar {
    unsigned code = 0;
    char32_t unicode = 0;
};

// Splits a UTF-8 text into its characters in text order. A malformed byte is one character '?'.
std::vector<OutlineChar> SplitOutlineChars(const std::string& text);

// A face found for a font description (stands where a GDI font handle stood).
class COutlineFont;
using OutlineFontRef = std::shared_ptr<COutlineFont>;

// The face fontconfig gives for the description (face name, weight, italic; a GB2312 character set
// asks for Chinese coverage). Null when no scalable face can be found or opened.
OutlineFontRef CreateOutlineFont(const LOGFONTA& font);
// The font that stands for the system font: the default sans-serif face with Chinese coverage.
OutlineFontRef GetStockSystemFont();
// Every family name of every font fontconfig knows, in its order; a font answering to several names
// (a localised one, a style family) gives each, and a name appears once for each font that has it.
std::vector<std::string> ListOutlineFontFaces();
// The file the face was read from (for messages and tests).
std::string OutlineFontFile(const COutlineFont& font);

// The glyph lists of one OpenGL context (stands where the context's device context stood). Null
// when no context is current. Cheap to call once per text, not meant for every glyph.
class COutlineDC;
COutlineDC* GetCurrentOutlineDC();

// Compiles `list` so that it draws character ch of the font (front face at z 0, back face at
// z -extrusion, side walls between them, then a move by the glyph's advance) and fills its metrics.
// Curves are flattened to within `deviation` em. A character the face lacks is taken from a face
// that has it. False when OpenGL reports an error.
bool UseFontOutlines(COutlineDC& dc, COutlineFont& font, const OutlineChar& ch, unsigned list, float deviation,
                     float extrusion, GLYPHMETRICSFLOAT* metrics);

// The current OpenGL context (EGL or GLX), null when none.
const void* CurrentGLContext();

// Shared glyph lists of the current context so far (0 when no context is current).
int SharedGlyphListCount();
// Deletes the shared glyph lists of the current context; the next texts build them again.
void ReleaseSharedGlyphLists();

}  // namespace qorb
