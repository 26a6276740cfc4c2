// Outline fonts: fontconfig finds the face, FreeType gives the outlines, GLU tessellates them into
// display lists that every text of the context shares.
#include "core/pattern/OutlineFont.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "qorb/DiskText.h"

namespace qorb {

// Turns font descriptions and characters into OpenGL display lists of flat or extruded glyphs.
// CreateOutlineFont or GetStockSystemFont gives a face, SplitOutlineChars cuts a text into
// characters, and UseFontOutlines records one character into a list of the caller. Each glyph is
// compiled once per context, font, code, deviation and extrusion; the caller's list merely calls
// that shared one. Faces and font matches sit in one program-wide FontSystem, while glyph lists
// sit in a COutlineDC found by the current GL context. That context must therefore be current
// whenever lists are made, looked up or released.
class COutlineFont {
public:
    COutlineFont(FT_Face face, std::string file) : m_face(face), m_file(std::move(file)) {}
    ~COutlineFont() { FT_Done_Face(m_face); }
    // The object owns its FT_Face, and a copy would close the same face a second time.
    COutlineFont(const COutlineFont&) = delete;
    COutlineFont& operator=(const COutlineFont&) = delete;

    FT_Face m_face;
    std::string m_file;
};

namespace {

// The FreeType library and every face opened so far, by file and index; faces live as long as the
// program, so a font pointer is a stable key of the glyph lists.
struct FontSystem {
    // Stays null when FreeType fails to start; OpenFace then gives null fonts instead of calling
    // into it.
    FT_Library lib = nullptr;
    FcConfig* config = nullptr;
    // A file that could not be used is kept as a null entry, so it is not opened again.
    std::map<std::pair<std::string, int>, OutlineFontRef> faces;
    std::unordered_map<char32_t, OutlineFontRef> fallback;  // per character, null when none has it
    // The face found for a font description (face name, weight, italic, Chinese).
    std::map<std::tuple<std::string, LONG, bool, bool>, OutlineFontRef> described;
    OutlineFontRef stock;
    // Tells "not searched yet" from "searched and nothing found", since stock is null in both
    // cases.
    bool stockLooked = false;

    FontSystem() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        config = FcInitLoadConfigAndFonts();
    }
    ~FontSystem() {
        // Faces go before the library they came from.
        stock.reset();
        // One face can be referenced from several of these tables, so all of them have to let go
        // before its last reference closes it.
        described.clear();
        fallback.clear();
        faces.clear();
        if (lib) FT_Done_FreeType(lib);
        if (config) FcConfigDestroy(config);
    }
};

FontSystem& Fonts() {
    static FontSystem fonts;
    return fonts;
}

// The same file and index give the same COutlineFont, even when different descriptions lead there,
// so their glyph lists are shared as well.
OutlineFontRef OpenFace(const std::string& file, int index) {
    FontSystem& fs = Fonts();
    auto key = std::make_pair(file, index);
    auto it = fs.faces.find(key);
    if (it != fs.faces.end()) return it->second;
    OutlineFontRef font;
    FT_Face face = nullptr;
    if (fs.lib && FT_New_Face(fs.lib, file.c_str(), index, &face) == 0) {
        // Glyphs are loaded as outlines and divided by units_per_EM in CompileGlyph, so
        // bitmap-only faces and a zero em size are turned away here.
        if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
            // Later lookups pass Unicode code points to FT_Get_Char_Index, which reads them
            // through the selected charmap.
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
            font = std::make_shared<COutlineFont>(face, file);
        } else {
            // No COutlineFont has taken the face yet, so it must be closed by hand.
            FT_Done_Face(face);
        }
    }
    fs.faces.emplace(key, font);
    return font;
}

// The best scalable face for the pattern, null when fontconfig has none.
OutlineFontRef MatchFace(FcPattern* pattern) {
    FontSystem& fs = Fonts();
    if (!fs.config) return nullptr;
    // The pattern is extended in place but stays the caller's to destroy. Both substitutions have
    // to run before FcFontMatch, which expects a completed pattern.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(fs.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fs.config, pattern, &result);
    OutlineFontRef font;
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The file name belongs to the match pattern, so the face is opened before that
            // pattern is destroyed.
            font = OpenFace(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(match);
    }
    return font;
}

// A face that has the character, preferring Chinese sans-serif faces; null when none has it.
OutlineFontRef FallbackFor(char32_t ch) {
    FontSystem& fs = Fonts();
    auto it = fs.fallback.find(ch);
    if (it != fs.fallback.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, FcChar32(ch));
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    // The pattern holds its own reference to the set, so the local one can go.
    FcCharSetDestroy(set);
    OutlineFontRef font = MatchFace(pattern);
    FcPatternDestroy(pattern);
    // Fontconfig returns the closest font even if it lacks the character. Glyph index 0 means
    // missing, so such a match is dropped.
    if (font && FT_Get_Char_Index(font->m_face, FT_ULong(ch)) == 0) font = nullptr;
    // Misses are stored too, which spares a fontconfig search each time an unavailable character
    // turns up.
    fs.fallback.emplace(ch, font);
    return font;
}

// ---- display lists of the glyphs ----

struct GlyphKey {
    // The font that was asked for, even when the glyph was drawn from a fallback face.
    const COutlineFont* font;
    unsigned code;
    // Compared exactly: the slightest difference in either value gives a glyph list of its own.
    float deviation, extrusion;
    bool operator==(const GlyphKey& o) const {
        return font == o.font && code == o.code && deviation == o.deviation && extrusion == o.extrusion;
    }
};

struct GlyphKeyHash {
    // Uses the same four fields as operator==, so equal keys hash alike; a field added to one must
    // be added to the other.
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t h = std::hash<const void*>()(k.font);
        h ^= std::hash<unsigned>()(k.code) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= std::hash<float>()(k.deviation) + (h << 6) + (h >> 2);
        h ^= std::hash<float>()(k.extrusion) + (h << 6) + (h >> 2);
        return h;
    }
};

struct SharedGlyph {
    // Zero is never a valid list name in OpenGL, so it can stand for "none".
    GLuint list = 0;
    GLYPHMETRICSFLOAT metrics;
};

using Contour = std::vector<std::array<double, 2>>;

// Outline decomposition into flattened contours in em units.
struct Flattener {
    std::vector<Contour> contours;
    double unit = 1;  // em per font unit
    // The largest allowed distance between curve and chord, in em.
    double deviation = 0.002;
    // The current point. FreeType's callbacks pass no start point, so the curve callbacks take it
    // from here.
    std::array<double, 2> last{0, 0};

    std::array<double, 2> P(const FT_Vector* v) const { return {double(v->x) * unit, double(v->y) * unit}; }
    void Add(const std::array<double, 2>& p) {
        Contour& c = contours.back();
        // Equal neighbours would make edges of zero length. A contour must have been opened by
        // MoveTo before this runs.
        if (c.empty() || c.back() != p) c.push_back(p);
        last = p;
    }
    // Pieces for a curve whose second differences are at most m: the chord error of n pieces is
    // below deviation.
    int Pieces(double m, double factor) const {
        // The chord error of n equal pieces is factor * m / n², solved here for n. A conic from
        // (0,0) over (0.5,0.5) to (1,0) has m = 1: 0.25 / 0.002 = 125, the root is 11.2, so 12
        // pieces.
        double n = std::ceil(std::sqrt(factor * m / deviation));
        // A straight curve has m = 0 and still needs one piece to reach its end. The cap of 64
        // limits the vertex count and takes precedence over the deviation.
        return int(std::clamp(n, 1.0, 64.0));
    }
    static double Len(double x, double y) { return std::sqrt(x * x + y * y); }

    static int MoveTo(const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        f->contours.emplace_back();
        f->Add(f->P(to));
        // Zero tells FreeType to go on; any other value would abort the decomposition.
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        f->Add(f->P(to));
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        // p0 has to be a copy, because every Add below moves last.
        auto p0 = f->last, p1 = f->P(control), p2 = f->P(to);
        // The second derivative of a conic is twice this second difference, and the chord error is
        // an eighth of it per n², hence the factor 0.25.
        int n = f->Pieces(Len(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]), 0.25);
        // Starts at 1 because p0 is already in the contour; at i = n the weights are 0, 0 and 1,
        // so the end point is hit exactly.
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, s = 1 - t;
            f->Add({s * s * p0[0] + 2 * s * t * p1[0] + t * t * p2[0], s * s * p0[1] + 2 * s * t * p1[1] + t * t * p2[1]});
        }
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        auto p0 = f->last, p1 = f->P(c1), p2 = f->P(c2), p3 = f->P(to);
        double m = std::max(Len(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                            Len(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]));
        // For a cubic the second derivative is at most six times the larger second difference; an
        // eighth of that gives 0.75.
        int n = f->Pieces(m, 0.75);
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, s = 1 - t;
            double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
            f->Add({a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]});
        }
        return 0;
    }
};

// Vertices the tessellator makes at crossings; they must outlive the polygon.
struct TessData {
    // A deque keeps its elements in place while growing, so pointers already handed to the
    // tessellator stay valid; a vector would move them.
    std::deque<std::array<GLdouble, 3>> extra;
};

// The type is passed through because the tessellator may send triangles, fans or strips.
void GLAPIENTRY TessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY TessEnd() { glEnd(); }
void GLAPIENTRY TessVertex(void* v) { glVertex3dv(static_cast<const GLdouble*>(v)); }
// Called where edges cross or points merge. Vertices carry nothing but a position, so the source
// vertices and their weights are not needed.
void GLAPIENTRY TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
    auto* d = static_cast<TessData*>(data);
    d->extra.push_back({coords[0], coords[1], coords[2]});
    *out = d->extra.back().data();
}
void GLAPIENTRY TessError(GLenum) {}

using TessCallback = void(GLAPIENTRY*)();

// One face of the glyph at height z, its triangles facing `nz`.
void DrawCap(GLUtesselator* tess, const std::vector<Contour>& contours, bool evenOdd, double z, double nz) {
    std::vector<std::array<GLdouble, 3>> pts;
    std::size_t total = 0;
    for (const Contour& c : contours) total += c.size();
    pts.reserve(total);  // the tessellator keeps pointers into it
    TessData data;
    // The font says which rule its outlines were drawn for; under the nonzero rule a hole depends
    // on its contour running the opposite way.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    // Giving the normal saves the tessellator from deriving one and orients the triangles
    // counter-clockwise as seen from the nz side, so the back cap faces backwards. Turning the
    // winding's sign changes neither fill rule.
    gluTessNormal(tess, 0, 0, nz);
    glNormal3d(0, 0, nz);
    gluTessBeginPolygon(tess, &data);
    for (const Contour& c : contours) {
        gluTessBeginContour(tess);
        for (const auto& p : c) {
            pts.push_back({p[0], p[1], z});
            // The same pointer serves twice: first as the coordinates, then as the data that
            // TessVertex gets back.
            gluTessVertex(tess, pts.back().data(), pts.back().data());
        }
        gluTessEndContour(tess);
    }
    // Triangles may be sent as late as this call, so pts and data must still be alive here.
    gluTessEndPolygon(tess);
}

// The walls between the two faces; normals point away from the filled side.
void DrawWalls(const std::vector<Contour>& contours, bool outerClockwise, double extrusion) {
    // Makes both outline directions point outwards. On a counter-clockwise bottom edge (0,0) to
    // (1,0), dx = 1 gives the normal (0,-1). Run clockwise, dx = -1 and sign = -1 give (0,-1)
    // again. Holes run the other way, so their normals point into the hole.
    const double sign = outerClockwise ? -1 : 1;
    glBegin(GL_QUADS);
    for (const Contour& c : contours) {
        const std::size_t n = c.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto& a = c[i];
            // The last point joins the first, which is why CompileGlyph removes a repeated closing
            // point.
            const auto& b = c[(i + 1) % n];
            double dx = b[0] - a[0], dy = b[1] - a[1], len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0) continue;
            glNormal3d(sign * dy / len, -sign * dx / len, 0);
            glVertex3d(a[0], a[1], 0);
            glVertex3d(a[0], a[1], -extrusion);
            glVertex3d(b[0], b[1], -extrusion);
            glVertex3d(b[0], b[1], 0);
        }
    }
    glEnd();
}

// Draws the glyph into the list being compiled and fills its metrics; false when it cannot be loaded.
bool CompileGlyph(FT_Face face, char32_t ch, float deviation, float extrusion, GLYPHMETRICSFLOAT* m) {
    // Index 0 is not an error here: the face's own missing-glyph shape is drawn.
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
    // Without scaling, outline and metrics come in font units and no character size has to be set
    // on the face.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // Brings everything to em units: with 2048 units per em, an advance of 1024 becomes 0.5.
    const double unit = 1.0 / face->units_per_EM;
    m->gmfBlackBoxX = float(slot->metrics.width * unit);
    m->gmfBlackBoxY = float(slot->metrics.height * unit);
    m->gmfptGlyphOrigin.x = float(slot->metrics.horiBearingX * unit);
    m->gmfptGlyphOrigin.y = float(slot->metrics.horiBearingY * unit);
    m->gmfCellIncX = float(slot->metrics.horiAdvance * unit);
    m->gmfCellIncY = 0;

    // A space has no contours: it draws nothing but still gets its metrics and its advance below.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
        Flattener f;
        f.unit = unit;
        f.deviation = deviation > 0 ? deviation : 0.002;
        // Zeroed shift and delta make FreeType pass the coordinates on unchanged.
        FT_Outline_Funcs funcs{};
        funcs.move_to = &Flattener::MoveTo;
        funcs.line_to = &Flattener::LineTo;
        funcs.conic_to = &Flattener::ConicTo;
        funcs.cubic_to = &Flattener::CubicTo;
        if (FT_Outline_Decompose(&slot->outline, &funcs, &f) != 0) return false;
        // Add compares neighbours only, so an end equal to the start is still there. The
        // tessellator and DrawWalls both close contours themselves.
        for (Contour& c : f.contours)
            if (c.size() > 1 && c.front() == c.back()) c.pop_back();
        // Fewer than three points enclose no area.
        std::erase_if(f.contours, [](const Contour& c) { return c.size() < 3; });
        const bool evenOdd = (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
        // In TrueType orientation the outer contours run clockwise, in the PostScript one
        // counter-clockwise.
        const bool clockwise = FT_Outline_Get_Orientation(&slot->outline) == FT_ORIENTATION_TRUETYPE;
        if (!f.contours.empty()) {
            GLUtesselator* tess = gluNewTess();
            if (!tess) return false;
            gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(&TessBegin));
            gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessCallback>(&TessEnd));
            gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(&TessVertex));
            // The DATA variant also passes the pointer given to gluTessBeginPolygon, which is how
            // TessCombine reaches its TessData.
            gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&TessCombine));
            gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<TessCallback>(&TessError));
            DrawCap(tess, f.contours, evenOdd, 0, 1);
            // Without extrusion the glyph is flat and the front cap is all there is.
            if (extrusion != 0) {
                DrawCap(tess, f.contours, evenOdd, -extrusion, -1);
                DrawWalls(f.contours, clockwise, extrusion);
            }
            gluDeleteTess(tess);
        }
    }
    // Recorded in the list, so calling glyph lists one after another sets the characters side by
    // side.
    glTranslated(m->gmfCellIncX, m->gmfCellIncY, 0);
    return true;
}

// Errors left by earlier GL calls would otherwise be taken for failures of the glyph being
// compiled. The limit ends the loop even if errors keep being reported.
void DrainGLErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

// ---- the glyph lists of one context ----

class COutlineDC {
public:
    // Creates a texture, so the context passed in must be the current one.
    explicit COutlineDC(const void* context) : m_context(context) { MakeCookie(); }

    const void* Context() const { return m_context; }

    // A context made after this one's died may get the same handle: the cookie texture, which only
    // this context holds, tells them apart. A stranger's lists are forgotten, not deleted.
    void Revalidate() {
        // When the cookie fails, the stored list numbers may already name lists of the new
        // context, and deleting them would destroy those.
        if (CookieHolds()) return;
        m_glyphs.clear();
        MakeCookie();
    }

    std::unordered_map<GlyphKey, SharedGlyph, GlyphKeyHash> m_glyphs;

private:
    void MakeCookie() {
        // Each cookie gets a new value, so a 1 x 1 texture left by another COutlineDC under the
        // same name does not match.
        static std::uint32_t next = 0x5EED0001u;
        m_cookie = next++;
        // The caller's 2D texture binding is remembered and put back, here and in CookieHolds.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        // The four bytes of the cookie form one RGBA texel, which 8-bit channels return unchanged.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &m_cookie);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    }
    bool CookieHolds() const {
        // False for a name the current context does not know, which settles the question without a
        // read.
        if (m_texture == 0 || !glIsTexture(m_texture)) return false;
        GLint bound = 0, packAlign = 4;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        // Another context's texture of that name may be any size: only a 1 x 1 one is read, since the
        // read writes the whole image.
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::uint32_t got = 0;
        if (width == 1 && height == 1) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, &got);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
        // got is still zero when the size did not fit, and the cookies count up from a nonzero
        // start, so that case fails too.
        return got == m_cookie;
    }

    // Used for comparison only, never dereferenced.
    const void* m_context;
    GLuint m_texture = 0;
    std::uint32_t m_cookie = 0;
};

namespace {

// Held by unique_ptr so that a COutlineDC handed to a caller keeps its address when the vector
// grows.
std::vector<std::unique_ptr<COutlineDC>>& Contexts() {
    static std::vector<std::unique_ptr<COutlineDC>> contexts;
    return contexts;
}

COutlineDC* FindDC(const void* context) {
    for (auto& dc : Contexts())
        if (dc->Context() == context) return dc.get();
    return nullptr;
}

}  // namespace

const void* CurrentGLContext() {
    using GetContext = void* (*)();
    // Looked up at run time among the loaded libraries, so neither EGL nor GLX has to be linked.
    // The result is kept from the first call on, so the GL library has to be loaded by then.
    static GetContext egl = reinterpret_cast<GetContext>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
    static GetContext glx = reinterpret_cast<GetContext>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    // EGL is asked first; with no EGL context current it returns null and GLX gets its turn.
    if (egl)
        if (void* c = egl()) return c;
    if (glx)
        if (void* c = glx()) return c;
    return nullptr;
}

COutlineDC* GetCurrentOutlineDC() {
    const void* context = CurrentGLContext();
    if (!context) return nullptr;
    if (COutlineDC* dc = FindDC(context)) {
        // A known handle alone proves nothing, so the cookie is checked on every call before the
        // lists are used.
        dc->Revalidate();
        return dc;
    }
    Contexts().push_back(std::make_unique<COutlineDC>(context));
    return Contexts().back().get();
}

int SharedGlyphListCount() {
    const void* context = CurrentGLContext();
    // Goes through FindDC, so counting neither creates an entry nor checks the cookie.
    COutlineDC* dc = context ? FindDC(context) : nullptr;
    return dc ? int(dc->m_glyphs.size()) : 0;
}

void ReleaseSharedGlyphLists() {
    // Runs the cookie check first, so the numbers deleted below belong to this context. Lists
    // recorded earlier by UseFontOutlines still exist afterwards but call glyphs that are gone, so
    // they must be recorded again.
    COutlineDC* dc = GetCurrentOutlineDC();
    if (!dc) return;
    for (auto& [key, glyph] : dc->m_glyphs) glDeleteLists(glyph.list, 1);
    dc->m_glyphs.clear();
}

std::vector<OutlineChar> SplitOutlineChars(const std::string& text) {
    std::vector<OutlineChar> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = s[i];
        // The leading bits give the length of the UTF-8 sequence: 0xE4 >> 4 is 14, so three bytes.
        // Continuation bytes and other invalid leads give 0.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = 0;
        // A sequence cut off by the end of the text counts as invalid.
        bool ok = len > 0 && i + len <= n;
        if (ok) {
            cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (std::size_t k = 1; k < len && ok; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) ok = false;
                // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138 and
                // then 0x4E2D.
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
        }
        if (!ok) {
            out.push_back({'?', U'?'});
            // Skips only the bad byte, so a good character right after it survives: E4 41 gives
            // '?' and then 'A'.
            ++i;
            continue;
        }
        OutlineChar c;
        c.unicode = cp;
        std::string disk = ToDisk(std::string_view(text.data() + i, len));
        // Packs the disk bytes with the first one highest: D6 D0 would become 0xD6D0.
        for (unsigned char d : disk) c.code = (c.code << 8) | d;
        out.push_back(c);
        i += len;
    }
    return out;
}

OutlineFontRef CreateOutlineFont(const LOGFONTA& font) {
    // The extra byte keeps the name terminated even when it fills the whole field.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    // Labels ask for the same few fonts over and over; a fontconfig match is costly.
    auto& known = Fonts().described;
    // Holds everything the pattern below is built from; a new property of the pattern must join
    // the key, or different fonts would share an entry.
    const auto key = std::make_tuple(std::string(face), font.lfWeight, font.lfItalic != 0,
                                     font.lfCharSet == GB2312_CHARSET);
    if (auto it = known.find(key); it != known.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face[0] ? face : "sans-serif"));
    // LOGFONT weights follow the OpenType scale, where 400 is regular and 700 bold; fontconfig has
    // its own, 80 and 200. Zero means no preference and is left out.
    if (font.lfWeight > 0) FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(int(font.lfWeight)));
    FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (font.lfCharSet == GB2312_CHARSET)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    OutlineFontRef ref = MatchFace(pattern);
    FcPatternDestroy(pattern);
    // A null result is remembered as well, so a description without a match is searched once.
    known.emplace(key, ref);
    return ref;
}

OutlineFontRef GetStockSystemFont() {
    FontSystem& fs = Fonts();
    if (!fs.stockLooked) {
        // Set before the search, so a failed one is not repeated.
        fs.stockLooked = true;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        fs.stock = MatchFace(pattern);
        FcPatternDestroy(pattern);
    }
    return fs.stock;
}

std::vector<std::string> ListOutlineFontFaces() {
    std::vector<std::string> faces;
    FontSystem& fs = Fonts();
    if (!fs.config) return faces;
    // An empty pattern matches every font.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(fs.config, all, family)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            // One font may carry several family names, for instance in different languages; k runs
            // until there is no further one.
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
                faces.emplace_back(reinterpret_cast<const char*>(name));
        }
        // The names were copied into strings above, as the set owns the originals.
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(family);
    FcPatternDestroy(all);
    return faces;
}

std::string OutlineFontFile(const COutlineFont& font) { return font.m_file; }

bool UseFontOutlines(COutlineDC& dc, COutlineFont& font, const OutlineChar& ch, unsigned list, float deviation,
                     float extrusion, GLYPHMETRICSFLOAT* metrics) {
    DrainGLErrors();
    // Built from the requested font, so a glyph taken from a fallback face is found next time
    // without another search.
    GlyphKey key{&font, ch.code, deviation, extrusion};
    auto it = dc.m_glyphs.find(key);
    if (it == dc.m_glyphs.end()) {
        FT_Face face = font.m_face;
        // Index 0 means the font lacks the character. If no fallback has it either, the requested
        // face stays and shows its missing-glyph shape.
        if (FT_Get_Char_Index(face, FT_ULong(ch.unicode)) == 0)
            if (OutlineFontRef other = FallbackFor(ch.unicode)) face = other->m_face;
        SharedGlyph glyph;
        glyph.list = glGenLists(1);
        if (glyph.list == 0) return false;
        glNewList(glyph.list, GL_COMPILE);
        bool ok = CompileGlyph(face, ch.unicode, deviation, extrusion, &glyph.metrics);
        // Must run even if the glyph failed, or the context would stay in list compilation.
        glEndList();
        // A failed glyph is deleted and not stored, so the next call tries again.
        if (!ok || glGetError() != GL_NO_ERROR) {
            glDeleteLists(glyph.list, 1);
            return false;
        }
        it = dc.m_glyphs.emplace(key, glyph).first;
    }
    // OpenGL does not allow one list to be opened inside another, so the shared one had to be
    // finished first. The advance inside it still acts on the caller's matrix, as lists do not
    // save matrices.
    glNewList(list, GL_COMPILE);
    glCallList(it->second.list);
    glEndList();
    if (glGetError() != GL_NO_ERROR) return false;
    // Written only on success; the caller may pass null when the metrics are not needed.
    if (metrics) *metrics = it->second.metrics;
    return true;
}

}  // namespace qorb
