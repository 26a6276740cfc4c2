#pragma once
// A text label placed on a flattened piece: a line of text, an anchor in the pattern plane, a colour
// and a GDI-style font description. It is drawn as outline glyphs from display lists, can be picked,
// moved and turned about a point (its base line turning with it, so that it stays on a turned piece),
// and is stored as a record without tags; the font's escapement keeps the base line's direction.
//
// Display lists belong to the label that built them. A copy starts without lists and without a font
// handle (it builds its own on its next GenListsForFonts; the glyph outlines themselves are shared,
// see OutlineFont.h), so no two labels ever release the same lists. A move hands the lists over.
#include "core/pattern/OutlineFont.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "qorb/Pnt.h"

namespace qorb {

class CStreamBaseO;
class CStreamBaseI;

class C2DText {
public:
    C2DText();
    C2DText(const CString& text, const Pnt3& pos, const LOGFONTA& font, int pieceId, double height, double width,
            double scale, unsigned long color);
    C2DText(const C2DText& o);
    C2DText(C2DText&& o) noexcept;
    C2DText& operator=(const C2DText& o);
    C2DText& operator=(C2DText&& o) noexcept;
    ~C2DText();

    // Deletes the display lists, then takes the text and the whole font description (a face name is
    // cut to the field, at a character boundary).
    void SetString(const CString& text, LOGFONTA font);
    void SetColor(unsigned long color) { m_Color = COLORREF(color); }
    COLORREF& GetColor() { return m_Color; }
    void SetPos(const Pnt3& pos) { m_Pos = pos; }
    Pnt3& GetPos() { return m_Pos; }
    const Pnt3& GetPos() const { return m_Pos; }
    CString& GetString() { return m_Text; }
    const CString& GetString() const { return m_Text; }
    const LOGFONTA& GetLogFont() const { return m_LogFont; }
    int GetPieceId() const { return m_PieceId; }
    void SetPieceId(int id) { m_PieceId = id; }

    void Translate(const Pnt3& offset);
    // Turns the label about centre by the signed angle from (from - centre) to (to - centre): the anchor
    // and the base line.
    void Rotate(Pnt3 from, Pnt3 to, Pnt3 centre);
    // The base line's direction, counter-clockwise from +x in radians. Setting it sets the font's
    // escapement and orientation (tenths of a degree, 0 to 3599) as well; the angle itself stays exact
    // so that turns add up without rounding.
    double GetAngle() const { return m_Angle; }
    void SetAngle(double radians);
    // The far end of the base line at the scale of the last Display.
    Pnt3 BaseLineEnd() const;

    // Builds the display lists of the text in the current OpenGL context: 1 when built (or already
    // built), 0 when no font or no current context.
    int GenListsForFonts();
    // Draws the label at viewScale; red is pure red and without the selection frame.
    void Display(double viewScale, bool red);
    // 1 (and selected) when p lies in the label's box at the scale of the last Display.
    int IsSelected(Pnt3 p);

    // The record (no tags). All return false when the stream raises its exception.
    bool SaveV100(CStreamBaseO& s) const;
    bool LoadWY(CStreamBaseI& s, float version, const CString& fileName, bool binary);
    bool LoadV100(CStreamBaseI& s, float version);
    bool LoadV100_single(CStreamBaseI& s, float version);

    // Read-only views for drawing code and tests.
    int GetListBase() const { return m_ListBase; }
    int GetListCount() const { return m_ListCount; }
    bool IsBuilt() const { return m_bBuilt != 0; }
    double GetHeight() const { return m_Height; }
    double GetWidth() const { return m_Width; }
    double GetScale() const { return m_Scale; }
    bool GetSelected() const { return m_bSelected != 0; }
    void SetSelected(bool on) { m_bSelected = on ? 1 : 0; }

    // Copies a face name into the field: at most 31 bytes, never splitting a character.
    static void SetFaceName(LOGFONTA& font, const char* name);

private:
    void DeleteLists();
    bool Load(CStreamBaseI& s, bool binary, bool floatPos);

    CString m_Text;
    Pnt3 m_Pos;
    COLORREF m_Color = 255;
    OutlineFontRef m_hFont;  // never set by the label itself
    LOGFONTA m_LogFont{};
    int m_PieceId = -1;
    int m_ListBase = 0;
    int m_ListCount = 0;
    int m_bBuilt = 0;
    double m_Height = 0;
    double m_Width = 0;
    double m_Scale = 1.0;
    double m_Angle = 0;
    int m_bSelected = 0;
    const void* m_ListContext = nullptr;  // the context the lists live in
};

}  // namespace qorb
