// The text label record: construction, copies, moving and turning, picking and the stored record.
#include "core/pattern/C2DText.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/mesh/GeoAngles.h"
#include "qorb/DiskText.h"
#include "qorb/MatX.h"
#include "qorb/Stream.h"
#include "qorb/String.h"

namespace qorb {

namespace {

// The base line's angle (radians) the font's escapement (tenths of a degree) gives.
double EscapementAngle(const LOGFONTA& f) { return double(f.lfEscapement) * M_PI / 1800.0; }

}  // namespace

C2DText::C2DText() = default;

// The angle is not passed in; it comes from the font's escapement, so a font with lfEscapement 900
// gives a base line at pi/2.
C2DText::C2DText(const CString& text, const Pnt3& pos, const LOGFONTA& font, int pieceId, double height,
                 double width, double scale, unsigned long color)
    : m_Text(text), m_Pos(pos), m_Color(COLORREF(color)), m_LogFont(font), m_PieceId(pieceId), m_Height(height),
      m_Width(width), m_Scale(scale), m_Angle(EscapementAngle(font)) {
    // A face name may fill all LF_FACESIZE bytes of the field without a terminator. The extra zero
    // byte ends it, and SetFaceName then cuts it to fit and clears the tail.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    SetFaceName(m_LogFont, face);
}

// Everything but the display lists and the font handle, which stay with their owner.
C2DText::C2DText(const C2DText& o)
    : m_Text(o.m_Text), m_Pos(o.m_Pos), m_Color(o.m_Color), m_LogFont(o.m_LogFont), m_PieceId(o.m_PieceId),
      m_Height(o.m_Height), m_Width(o.m_Width), m_Scale(o.m_Scale), m_Angle(o.m_Angle), m_bSelected(o.m_bSelected) {}

C2DText::C2DText(C2DText&& o) noexcept
    : m_Text(std::move(o.m_Text)), m_Pos(o.m_Pos), m_Color(o.m_Color), m_hFont(std::move(o.m_hFont)),
      m_LogFont(o.m_LogFont), m_PieceId(o.m_PieceId), m_ListBase(o.m_ListBase), m_ListCount(o.m_ListCount),
      m_bBuilt(o.m_bBuilt), m_Height(o.m_Height), m_Width(o.m_Width), m_Scale(o.m_Scale), m_Angle(o.m_Angle),
      m_bSelected(o.m_bSelected), m_ListContext(o.m_ListContext) {
    // The lists now belong to this label. With its base and count at 0, the source's destructor
    // finds nothing to delete, so the lists are not released twice.
    o.m_ListBase = o.m_ListCount = o.m_bBuilt = 0;
    o.m_ListContext = nullptr;
}

C2DText& C2DText::operator=(const C2DText& o) {
    if (this == &o) return *this;
    // The copy has no lists and is not built, so after the move this label has released its own
    // lists and must build again. If copying the text throws, the label is still unchanged.
    C2DText copy(o);
    return *this = std::move(copy);
}

C2DText& C2DText::operator=(C2DText&& o) noexcept {
    if (this == &o) return *this;
    // This must run before m_ListBase and m_ListCount are overwritten, or the names of the old
    // lists would be lost and never released.
    DeleteLists();
    m_Text = std::move(o.m_Text);
    m_Pos = o.m_Pos;
    m_Color = o.m_Color;
    m_hFont = std::move(o.m_hFont);
    m_LogFont = o.m_LogFont;
    m_PieceId = o.m_PieceId;
    m_ListBase = o.m_ListBase;
    m_ListCount = o.m_ListCount;
    m_bBuilt = o.m_bBuilt;
    m_Height = o.m_Height;
    m_Width = o.m_Width;
    m_Scale = o.m_Scale;
    m_Angle = o.m_Angle;
    m_bSelected = o.m_bSelected;
    m_ListContext = o.m_ListContext;
    o.m_ListBase = o.m_ListCount = o.m_bBuilt = 0;
    o.m_ListContext = nullptr;
    return *this;
}

C2DText::~C2DText() { DeleteLists(); }

// The field is cleared before the name is read, so name must not point into the same font's
// lfFaceName; callers pass a copy of it. A null name leaves the field empty.
void C2DText::SetFaceName(LOGFONTA& font, const char* name) {
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    if (!name) return;
    std::size_t n = std::strlen(name);
    // name[n] is the first byte left out; while it is a continuation byte, the cut would split a
    // character. With 30 ASCII bytes and then a two-byte character, n starts at 31, finds the
    // second byte of the pair and drops to 30.
    if (n > LF_FACESIZE - 1) {
        n = LF_FACESIZE - 1;
        // Back off to the start of a UTF-8 character.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(font.lfFaceName, name, n);
}

// The font is taken by value, so a caller may pass this label's own GetLogFont() without it
// changing underneath.
void C2DText::SetString(const CString& text, LOGFONTA font) {
    DeleteLists();
    m_bBuilt = 0;
    // GenListsForFonts starts its height from m_Height and only raises it, so a height kept from a
    // taller text would make the new box too high.
    m_Width = m_Height = 0;
    m_Text = text;
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    m_LogFont = font;
    SetFaceName(m_LogFont, face);
    m_Angle = EscapementAngle(m_LogFont);
}

void C2DText::Translate(const Pnt3& offset) { m_Pos += offset; }

void C2DText::SetAngle(double radians) {
    m_Angle = radians;
    // The remainder keeps the sign of the dividend, so negative turns are lifted by 3600: -pi/4
    // gives -450 and then 3150, and a full turn gives 0. m_Angle itself is not wrapped.
    long tenths = std::lround(radians * 1800.0 / M_PI) % 3600;
    if (tenths < 0) tenths += 3600;
    m_LogFont.lfEscapement = m_LogFont.lfOrientation = LONG(tenths);
}

// m_Width is in unscaled glyph units and is 0 after SetString until the lists are built; the end
// then coincides with the anchor.
Pnt3 C2DText::BaseLineEnd() const {
    const double length = m_Width * m_Scale;
    return m_Pos + Pnt3(length * std::cos(m_Angle), length * std::sin(m_Angle), 0);
}

void C2DText::Rotate(Pnt3 from, Pnt3 to, Pnt3 centre) {
    Pnt3 a = from - centre, b = to - centre;
    double angle = ComputeAngleOf2Vectors(a, b);
    // The z of the cross product gives the direction of the turn. For a = (1, 0) and b = (0, -1)
    // it is -1, so the angle is negated and the label turns clockwise.
    if (a.x * b.y - a.y * b.x < 0) angle = -angle;
    MatX4 r;
    r.SetRotateZ(angle);
    m_Pos = centre + (m_Pos - centre) * r;
    // The turn is added to the exact m_Angle and not to the escapement, which holds whole tenths
    // of a degree and would add a rounding error with each turn.
    SetAngle(m_Angle + angle);
}

// The old selection is cleared first, so a miss also deselects the label.
int C2DText::IsSelected(Pnt3 p) {
    m_bSelected = 0;
    // A label not drawn yet, or drawn with a zero font height, has no box.
    if (!(m_Scale != 0) || !std::isfinite(m_Scale)) return 0;
    // In the label's own frame: along its base line and across it.
    const double dx = p.x - m_Pos.x, dy = p.y - m_Pos.y, c = std::cos(m_Angle), s = std::sin(m_Angle);
    // This undoes the turn and scale of Display. With the anchor at the origin, angle pi/2 and
    // scale 2, the point (0, 4) gives u = 2 and v = 0. Dividing by the signed scale keeps the test
    // right when a positive lfHeight makes the scale negative.
    const double u = (c * dx + s * dy) / m_Scale, v = (c * dy - s * dx) / m_Scale;
    // These limits are the corners of the selection frame that Display draws; change both
    // together.
    if (u >= 0 && u <= m_Width && v >= -0.25 && v <= m_Height) m_bSelected = 1;
    return m_bSelected;
}

// ---- the record ----

namespace {

// A length written before a text: the disk bytes, as an int.
int FieldLength(const CString& text) { return int(DiskLength(text.view())); }

void WriteField(CStreamBaseO& s, const CString& text) {
    s << FieldLength(text) << " ";
    s << String(text.view());
    s << "\n";
}

// One separator after a value in binary mode.
void Drop(CStreamBaseI& s, bool binary) {
    if (binary) {
        char c;
        s >> c;
    }
}

// Exactly one raw byte (the newline after a text), which must be there.
void RawByte(CStreamBaseI& s) {
    char c;
    if (s.read(&c, 1) != 1) s.throw_exception("unexpected end of stream after a text");
}

// A text field: the length (binary: the length, its separator and the string's own length), the
// bytes up to a NUL, and the newline.
std::string ReadField(CStreamBaseI& s, bool binary) {
    int n = 0;
    s >> n;
    if (binary) {
        Drop(s, true);
        // The string's own length replaces the one read before it and decides how many bytes are
        // taken.
        s >> n;
    }
    // This must come before the cast to an unsigned type, where -1 would turn into a huge length.
    if (n < 0) s.throw_exception("negative text length");
    s.require(std::uint64_t(n), "text");
    std::string bytes;
    if (!qorb::ReadBlock(s, bytes, std::uint64_t(n))) s.throw_exception("text cut short");
    RawByte(s);
    // c_str() ends in a NUL even when n is 0, so strlen stays inside the string. Five bytes "ab",
    // NUL, "cd" are cut to "ab".
    bytes.resize(std::strlen(bytes.c_str()));
    return FromDisk(bytes).str();
}

}  // namespace

// The order of the values must match Load, as no tags mark them. The exact angle is not written,
// only the escapement, so a label read back has its angle rounded to a tenth of a degree. Size,
// scale and selection are not stored either.
bool C2DText::SaveV100(CStreamBaseO& s) const {
    try {
        s << m_PieceId << " " << m_Pos.x << " " << m_Pos.y << " " << m_Pos.z << "\n";
        s << static_cast<unsigned long>(m_Color) << "\n";
        WriteField(s, m_Text);
        const LOGFONTA& f = m_LogFont;
        for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
            s << static_cast<long>(v) << " ";
        for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                       f.lfQuality, f.lfPitchAndFamily})
            s << static_cast<unsigned char>(v) << " ";
        char face[LF_FACESIZE + 1] = {};
        std::memcpy(face, f.lfFaceName, LF_FACESIZE);
        WriteField(s, CString(face));
        return true;
    } catch (const IOException&) {
        return false;
    }
}

// The shared reader behind the three public loaders. Fields are filled as they are read, so after
// a false result the label holds a mix of new and old values.
bool C2DText::Load(CStreamBaseI& s, bool binary, bool floatPos) {
    try {
        if (m_bBuilt) {
            // The lists would no longer match what is read.
            DeleteLists();
            m_bBuilt = 0;
        }
        s >> m_PieceId;
        Drop(s, binary);
        if (floatPos) {
            // This branch is reached only from LoadV100_single, which passes binary as false; that
            // is why no separators are dropped here.
            float x, y, z;
            s >> x;
            m_Pos.x = x;
            s >> y;
            m_Pos.y = y;
            s >> z;
            m_Pos.z = z;
        } else {
            s >> m_Pos.x;
            Drop(s, binary);
            s >> m_Pos.y;
            Drop(s, binary);
            s >> m_Pos.z;
            Drop(s, binary);
        }
        unsigned long color = 0;
        s >> color;
        m_Color = COLORREF(color);
        Drop(s, binary);
        m_Text = ReadField(s, binary);
        LOGFONTA& f = m_LogFont;
        for (LONG* v : {&f.lfHeight, &f.lfWidth, &f.lfEscapement, &f.lfOrientation, &f.lfWeight}) {
            long x = 0;
            s >> x;
            *v = LONG(x);
            Drop(s, binary);
        }
        for (BYTE* v : {&f.lfItalic, &f.lfUnderline, &f.lfStrikeOut, &f.lfCharSet, &f.lfOutPrecision,
                        &f.lfClipPrecision, &f.lfQuality, &f.lfPitchAndFamily}) {
            unsigned char x = 0;
            s >> x;
            *v = x;
            Drop(s, binary);
        }
        SetFaceName(f, ReadField(s, binary).c_str());
        // This has to follow the reading of the font, since the escapement is the only stored form
        // of the direction.
        m_Angle = EscapementAngle(f);
        return true;
    } catch (const IOException&) {
        return false;
    }
}

// The caller chooses between text and binary here; the version and the file name have no influence
// on the reading.
bool C2DText::LoadWY(CStreamBaseI& s, float, const CString&, bool binary) { return Load(s, binary, false); }

bool C2DText::LoadV100(CStreamBaseI& s, float) { return Load(s, false, false); }

bool C2DText::LoadV100_single(CStreamBaseI& s, float) { return Load(s, false, true); }

}  // namespace qorb
