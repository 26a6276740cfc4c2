// The piece record of the design file: "MSID " ... "XXOK", and the arrow block inside it.
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "core/geometry/Distance.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/CToyMeshRecordIO.h"
#include "core/piece/RecordIO.h"
#include "platform/Prompt.h"
#include "qorb/DiskText.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

using piecerec::GetPoint;
using piecerec::PutPoint;

namespace {

// Percent of the written vertices, normals and faces; the platform hears each value once.
class ProgressReporter {
public:
    // Text and binary saves share this scale: two passes over the vertices plus one over the faces
    // make 100 percent. With 100 vertices and 200 faces there are 400 items, so a step is 0.25
    // percent. An empty mesh gets step 0 instead of a division by zero.
    ProgressReporter(int n, int f) : m_s(f + 2 * n > 0 ? 100.0f / float(f + 2 * n) : 0.0f) {}
    float step() const { return m_s; }
    // Callers report for each item; a percent equal to the last one is dropped here, so a mesh of
    // a million vertices does not flood the platform with calls.
    void report(int percent) {
        if (percent == m_last) return;
        m_last = percent;
        platform::ReportProgress(percent);
    }
    // Forgetting the last value first lets the closing 0 through even when 0 was also the last
    // percent sent, as with a very small mesh.
    void done() {
        m_last = -1;
        report(0);
    }

private:
    float m_s;
    // No real percent is -1, so the first report, usually 0, is passed on.
    int m_last = -1;
};

// The tag comes with its own trailing blank, and the size goes out as an int because the readers
// take the count back as one.
template <class List>
void PutCount(CStreamBaseO& os, const char* tag, const List& list) {
    os << tag << int(list.size()) << "\n";
}

}  // namespace

namespace piecerec {

// Bytes are taken one at a time so that the stream stops exactly behind the line end, where nested
// data begins. The end of the stream also stops the loop, and the limit keeps a damaged record
// without line ends from being swallowed whole.
void SkipLine(CStreamBaseI& is) {
    char c = 0;
    for (int i = 0; i < 2000; ++i) {
        if (is.read(&c, 1) != 1 || c == '\n') return;
    }
}

// The count is checked against a minimum of 4 bytes per element before a caller sizes a list with
// it; the current tag goes into the message so that a failure can be traced to its block.
std::uint32_t NestedCount(TagReader& r) {
    const int n = r.value<int>();
    return CheckCount(r.stream(), n, 4, (std::string("count of ") + std::string(r.tag())).c_str());
}

// Both kinds of slash and the drive colon end a directory part: "C:\tex\a.png" gives "a.png" with
// changed true, "a.png" stays as it is, and "tex/" gives an empty name with changed true.
String FileNameOnly(const String& name, bool& changed) {
    std::string_view v = name.view();
    const std::size_t cut = v.find_last_of("/\\:");
    std::string_view leaf = cut == std::string_view::npos ? v : v.substr(cut + 1);
    if (leaf == "." || leaf == "..") leaf = {};
    // The leaf is either empty or the tail of the stored name, so equal lengths mean equal text
    // and no comparison is needed.
    changed = leaf.size() != v.size();
    return String(leaf);
}

// Each face owns three square blocks side by side, S pixels wide, starting at the record's pixel
// x, y. The 0.5 puts the corners on pixel centres. With W 1024, S 16 and x 32, block 1 runs from
// u0 = 48.5/1024 to u1 = 63.5/1024, so sampling stays inside the block.
void FillPaintQuads(CToyMesh& m) {
    TexPaint& p = m.m_TexPaint;
    // W is a divisor below; without a texture width the stored rectangles and the paint geometry
    // are left untouched.
    if (p.m_nTexWidth <= 0) return;
    const double W = p.m_nTexWidth, S = p.m_nBlockWidth;
    // Paint records and faces are counted separately in the file, so the loop stops at the shorter
    // of the two lists.
    const int faces = m.GetFSize() < int(p.m_FaceRecords.size()) ? m.GetFSize() : int(p.m_FaceRecords.size());
    for (int j = 0; j < faces; ++j) {
        _TexPaintRecord& rec = p.m_FaceRecords[j];
        for (int k = 0; k < 3; ++k) {
            const double u0 = (rec.x + 0.5) / W + k * S / W, v0 = (rec.y + 0.5) / W;
            const double u1 = u0 + (S - 1) / W, v1 = v0 + (S - 1) / W;
            // The corners go round the square, from (u0, v0) along v first, then along u, and
            // back; code that pairs them with the corners of a block depends on this order.
            rec.uv[k][0] = Pnt2(u0, v0);
            rec.uv[k][1] = Pnt2(u0, v1);
            rec.uv[k][2] = Pnt2(u1, v1);
            rec.uv[k][3] = Pnt2(u1, v0);
        }
    }
    // This comes after the loop because the rectangles of the faces have to be in place first.
    m.UpdatePaintFaceInfo();
}

// This has to pass before edges, normals or paint geometry are built, since those steps use the
// corner indices to reach into the vertices. A mesh without faces passes.
bool FacesValid(const ZBaseMesh& m) {
    const int nv = m.GetVSize();
    for (const ZFace& f : m.m_faces)
        for (int k = 0; k < 3; ++k)
            if (f.GetIndex(k) < 0 || f.GetIndex(k) >= nv) return false;
    return true;
}

// The ids of traces, face points, marks, notches and arrows that name the piece's own vertices,
// edges and faces (edges built).
bool MeshIdsValid(const CToyMesh& m) {
    // The first bad id ends the check. Pencil lines are left out on purpose of the result: their
    // bad faces are mended by RepairPencilFaces and do not refuse the piece.
    for (const CNotch3D& n : m.m_Notch3D)
        if (!n.CheckMeshIds(m)) return false;
    for (const CMarkPoint& k : m.m_MarkPts)
        if (!k.CheckMeshIds(m)) return false;
    for (const CGline& a : m.m_Arrows)
        if (!a.CheckMeshIds(m)) return false;
    for (const _clineInformIn2D& t : m.m_ClineInfo2D)
        if (!CheckMeshIds(t, m)) return false;
    for (const _clineInformIn2D& t : m.m_LineInfo2D)
        if (!CheckMeshIds(t, m)) return false;
    return m.m_FeaLinePts.CheckMeshIds(m);
}

}  // namespace piecerec

// False means that there was no arrow to write, not that writing failed, and SaveWY ignores it. An
// empty list is stored as a bare "END!", so m_bAdjDirExist is not stored in that case.
bool CToyMesh::SaveArrowV100(CStreamBaseO& os) const {
    if (m_Arrows.size() == 0) {
        os << "END!" << "\n";
        return false;
    }
    os << "FLAG " << m_bAdjDirExist << "\n";
    os << "SIZE " << int(m_Arrows.size()) << "\n";
    for (const CGline& a : m_Arrows) a.SaveV100(os);
    os << "AEND" << "\n";
    return true;
}

// Reads what SaveArrowV100 wrote, with a tag reader of its own on the caller's stream. True means
// "AEND" was reached. False covers an empty block as well as a broken one, so the caller has to
// look at m_bRecordDamaged to tell them apart.
bool CToyMesh::LoadArrowWY(CStreamBaseI& is, float version, CString name, bool withSeparators) {
    TagReader r(is, withSeparators);
    while (r.next()) {
        if (r.is("END!")) {
            r.end_line();
            return false;
        } else if (r.is("FLAG")) {
            r.blank();
            r.value(m_bAdjDirExist);
        } else if (r.is("SIZE")) {
            r.blank();
            m_Arrows.resize(piecerec::NestedCount(r));
            // The index doubles as the number of arrows read in full: with SIZE 5 and a failure at
            // the third arrow, i is 2 and the resize keeps the first two.
            for (unsigned i = 0; i < m_Arrows.size(); ++i)
                if (!m_Arrows[int(i)].LoadWY(is, version, name, is.ascii() ? false : withSeparators)) {
                    // A half-read arrow (no trunk method, parts missing) is not kept, nor what would
                    // be read from its middle.
                    m_Arrows.resize(i);
                    m_bRecordDamaged = true;
                    return false;
                }
        } else if (r.is("AEND")) {
            r.end_line();
            return true;
        } else {
            return false;
        }
    }
    // A final "END!" or "AEND" that closes the stream.
    return r.is("AEND");
}

// The order of the blocks matters to LoadWY: the vertices come first because later per-vertex
// blocks are refused when they hold more entries than there are vertices. A failed paint save
// returns false at once and leaves the record without its "XXOK", which a reader takes as damage.
bool CToyMesh::SaveWY(CStreamBaseO& os, C3DScene& scene) const {
    const int n = GetVSize(), f = GetFSize();
    ProgressReporter progress(n, f);
    const float s = progress.step();
    os << "MSID " << m_MeshId << "\n";
    os << "ANGL " << GetSmoothAngle() << "\n";
    os << "VER3 " << n << "\n";
    for (int i = 0; i < n; ++i) {
        progress.report(int(float(i) * s));
        PutPoint(os, GetV(i).Co3d());
    }
    // These are the percents at which the normals and the faces start, cut to whole numbers. With
    // 100 vertices and 200 faces the positions run from 0 to 24, the normals from 25 to 49 and the
    // faces from 50 to 99.
    const float base1 = float(int(float(n) * s)), base2 = float(int(float(2 * n) * s));
    os << "NORM " << n << "\n";
    for (int i = 0; i < n; ++i) {
        progress.report(int(float(i) * s + base1));
        PutPoint(os, GetV(i).Normal());
    }
    os << "FACE " << f << "\n";
    for (int i = 0; i < f; ++i) {
        progress.report(int(float(i) * s + base2));
        const ZFace& face = GetF(i);
        // Four integers make one face entry, three corners and the sub-mesh id; LoadWY sizes its
        // FACE count check by the same four.
        os << face.GetIndex(0) << " " << face.GetIndex(1) << " " << face.GetIndex(2) << " " << face.GetSubMeshID()
           << "\n";
    }
    progress.done();

    // The length counts the bytes on disk: the reader takes exactly that many.
    const std::string disk = ToDisk(m_TexFileName.view());
    os << "TXNM " << int(disk.size()) << " ";
    if (os.ascii())
        os.write(disk.data(), unsigned(disk.size()));  // exactly the bytes counted, a zero byte included
    else
        os << m_TexFileName;
    os << "\n";
    os << "TCST " << m_bHasTexCoord << "\n";
    // The block is left out when the flag is off, so a reader finds the texture coordinates in the
    // state clear() gave them.
    if (m_bHasTexCoord) {
        os << "CORD " << n << "\n";
        for (int i = 0; i < n; ++i) os << GetV(i).UV().x << " " << GetV(i).UV().y << "\n";
    }
    // The tag is written just for a piece with paint images, and FinishRead uses the same
    // condition before it fills the paint rectangles.
    if (!m_TexPaint.m_ImageTextures.empty()) {
        os << "MTEX ";
        if (!m_TexPaint.SaveWY(os, scene)) return false;
    }
    os << "MMWD " << m_MaxWidth2d << "\n";
    os << "DPID " << m_bDlgPosInitilized << "\n";
    PutCount(os, "SPLN ", m_SplineVarray);
    for (const CSpline& spl : m_SplineVarray) spl.SaveV100(os);
    PutCount(os, "SBFG ", m_SplBoundFlags);
    for (bool b : m_SplBoundFlags) os << b << " ";
    // Unlike its neighbours this tag has no blank behind it, and LoadWY reads the value without
    // skipping one. Both sides have to change together.
    os << "SCLD" << m_Scld << "\n";
    PutCount(os, "BDLN ", m_LineArr);
    for (const CLineArray2D& l : m_LineArr) l.SaveV100(os);
    // The tag line carries no value; LoadWY passes over the rest of it with SkipLine before the
    // nested object reads its own data.
    os << "CTLE " << "\n";
    m_3DCline.SaveV100(os);
    os << "ORCT " << "\n";
    m_Ori3DCline.SaveV100(os);
    os << "CRFG " << m_bColorFlag << "\n";
    os << "COLR " << m_Color << "\n";
    os << "LYID " << m_MsLayerId << "\n";
    PutCount(os, "NTOO ", m_Ntoo);
    piecerec::PutIds(os, m_Ntoo);
    // The flag gates the whole pattern part down to "CVFG". A piece that is not unwrapped
    // therefore loses its notches, arrows, pencil lines, marks, texts and button holes in this
    // form, as well as its 2D positions.
    os << "MSEP " << m_bUnwrapped << "\n";
    if (m_bUnwrapped) {
        os << "VER2 " << n << "\n";
        for (int i = 0; i < n; ++i) PutPoint(os, GetV(i).Co2d());
        // MFIN has one entry per face here. The tag itself does not say so; LoadWY tells it from a
        // per-vertex list by comparing the count with the mesh.
        os << "MFIN " << f << "\n";
        for (int i = 0; i < f; ++i) os << GetF(i).sourceFaceId << " ";
        PutCount(os, "SMLN ", m_SeamLines2D);
        for (const CLineArray2D& l : m_SeamLines2D) l.SaveV100(os);
        os << "PINF " << m_bProjInfoExisted << "\n";
        os << "PFID " << n << "\n";
        for (int i = 0; i < n; ++i) os << GetV(i).parentFaceId << " ";
        os << "PUVW " << n << "\n";
        for (int i = 0; i < n; ++i) PutPoint(os, GetV(i).parentBary);
        PutCount(os, "LMES ", m_ClineInfo2D);
        for (const _clineInformIn2D& t : m_ClineInfo2D) qorb::SaveV100(t, os);
        PutCount(os, "LINF ", m_LineInfo2D);
        for (const _clineInformIn2D& t : m_LineInfo2D) qorb::SaveV100(t, os);
        PutCount(os, "NOCH ", m_Notch3D);
        for (const CNotch3D& x : m_Notch3D) x.SaveV100(os);
        PutCount(os, "NH2D ", m_Notch2D);
        for (const CNotch2D& x : m_Notch2D) x.SaveV100(os);
        os << "GL3D " << "\n";
        SaveArrowV100(os);
        PutCount(os, "PENL ", m_PencilLines);
        for (const CFreehandLine& x : m_PencilLines) x.SaveV100(os);
        os << "FU2D " << "\n";
        m_FeaLinePts.SaveV100(os);
        PutCount(os, "PONT ", m_MarkPts);
        for (const CMarkPoint& x : m_MarkPts) x.SaveV100(os);
        PutCount(os, "GL2D ", m_GLines2D);
        for (const C3DLine& x : m_GLines2D) x.SaveV100(os);
        PutCount(os, "G2DB ", m_GLine2DPts);
        for (const Pnt3& p : m_GLine2DPts) PutPoint(os, p);
        PutCount(os, "TEXT ", m_Texts);
        for (const PieceTextLabel& t : m_Texts) t.SaveV100(os);
        PutCount(os, "BTNH ", m_ButtonHoles);
        for (const _ButtonHole& h : m_ButtonHoles) h.SaveV100(os);
        PutCount(os, "CVFG ", m_CvFlags);
        for (bool b : m_CvFlags) os << b << " ";
    }
    os << "TYPE " << m_Type << "\n";
    // The loop points belong to type 2 alone. Their count is written unsigned, and LoadWY reads it
    // back as unsigned.
    if (m_Type == 2) {
        os << "LPPT " << static_cast<unsigned>(m_LoopPts.size()) << "\n";
        for (const Pnt3& p : m_LoopPts) PutPoint(os, p);
    }
    os << "XXOK" << "\n";
    return true;
}

namespace {

// A mark whose 2D base point was never computed (or is at the origin) takes it from its face.
void CompleteMarkBase(const CToyMesh& m, CMarkPoint& mark) {
    // Two stored values stand for a missing base point, and the 0.01 tolerance absorbs rounding in
    // the text form. A point anywhere else is kept as read.
    const Pnt3 none(-10000, -10000, -10000), origin(0, 0, 0);
    const Pnt3& b = mark.basePt2D;
    if (!((b - none).GetLength() < 0.01 || (b - origin).GetLength() < 0.01)) return;
    // A mark that names no face of the mesh keeps its base point; there is nothing to compute it
    // from.
    if (mark.face < 0 || mark.face >= m.GetFSize()) return;
    const ZFace& f = m.GetF(mark.face);
    for (int k = 0; k < 3; ++k)
        if (f.GetIndex(k) < 0 || f.GetIndex(k) >= m.GetVSize()) return;
    // The barycentric weights are applied to the 2D corners of the face. With corners (0,0),
    // (4,0), (0,4) and weights 0.5, 0.25, 0.25 the base point becomes (1,1).
    mark.basePt2D = m.GetV(f.GetIndex(0)).Co2d() * mark.bary.x + m.GetV(f.GetIndex(1)).Co2d() * mark.bary.y +
                    m.GetV(f.GetIndex(2)).Co2d() * mark.bary.z;
}

// A count of per-vertex values: above the vertex count the read fails.
bool PerVertex(const CToyMesh& m, std::uint32_t count) { return count <= std::uint32_t(m.GetVSize()); }

}  // namespace

namespace piecerec {

// A bad face of a pencil-line point takes its neighbour's face; a line without a usable neighbour
// gets -1 (none).
bool RepairPencilFaces(const ZBaseMesh& m, cvector<CFreehandLine>& lines) {
    // The line is mended in place from front to back, so a mended face serves the next point. With
    // 10 faces, {12, 4, -1, 15} becomes {4, 4, 4, 4}, while {12, 15, 4} becomes {-1, -1, 4},
    // because the first point looks at a neighbour that is itself bad.
    bool repaired = false;
    const int nf = m.GetFSize();
    for (CFreehandLine& l : lines) {
        const int k = int(l.faceIds.size());
        for (int i = 0; i < k; ++i) {
            int& face = l.faceIds[i];
            if (face >= 0 && face < nf) continue;
            // A stored -1 is the regular mark for "no face"; filling it in is not counted as a
            // repair, and so does not flag the record as damaged.
            if (face != -1) repaired = true;
            const int from = i > 0 ? i - 1 : i + 1;
            // The bound matters for a line of a single point, whose neighbour index 1 lies outside
            // the list.
            int other = from < k ? l.faceIds[from] : -1;
            face = other >= 0 && other < nf ? other : -1;
        }
    }
    return repaired;
}

}  // namespace piecerec

// The loop is driven by tags, so blocks may be absent or come in another order as long as the
// vertex counts agree. False means the piece is not usable. True can still come with
// m_bRecordDamaged set, when parts were dropped or mended but the mesh itself holds.
bool CToyMesh::LoadWY(CStreamBaseI& is, C3DScene& scene, float version, CString name, bool withSeparators) {
    clear();
    // The form with separators is the binary one, so the stream's text mode is the exact opposite
    // of the flag. It has to be set before the first tag is read.
    is.SetAsciiMode(!withSeparators);
    m_bRecordDamaged = false;
    // Face origins wait here until the end of the record, when the number of faces is settled;
    // FinishRead hands them to the faces.
    cvector<int> keptMfin;
    bool keepMfin = false;
    TagReader r(is, withSeparators);
    // A nested object that fails marks the record and the reading goes on with the next one.
    // Blocks without which the mesh makes no sense return false directly instead.
    auto nested = [&](bool ok) {
        if (!ok) m_bRecordDamaged = true;
    };
    try {
        bool ended = false;
        while (!ended && r.next()) {
            if (r.is("MSID")) {
                r.blank();
                r.value(m_MeshId);
            } else if (r.is("ANGL")) {
                r.blank();
                double a = 0;
                r.value(a);
                SetSmoothAngle(a);
            } else if (r.is("VER3")) {
                r.blank();
                // The two arguments describe one entry for the count check: 24 bytes in binary,
                // three values in text.
                const std::uint32_t c = r.count<int>(24, 3);
                // The first block to arrive sizes the mesh. If "VER2" came earlier, a shorter list
                // is accepted and fills the front vertices, but a longer one would index past the
                // end and ends the read.
                if (GetVSize() == 0)
                    SetVSize(int(c));
                else if (!PerVertex(*this, c))
                    return m_bRecordDamaged = true, false;
                for (std::uint32_t i = 0; i < c; ++i) GetV(int(i)).Co3d() = GetPoint(r);
                MarkGeometryChanged();
            } else if (r.is("NORM") || r.is("CORD") || r.is("VCOL") || r.is("PUVW") || r.is("PFID")) {
                r.blank();
                const bool norm = r.is("NORM"), cord = r.is("CORD"), vcol = r.is("VCOL"), puvw = r.is("PUVW");
                // The entry size depends on the tag: 24 bytes for a point, 16 for two texture
                // coordinates or four colour channels, 4 for a face id.
                const std::uint32_t c = norm || puvw ? r.count<int>(24, 3)
                                        : cord       ? r.count<int>(16, 2)
                                        : vcol       ? r.count<int>(16, 4)
                                                     : r.count<int>(4);
                if (!PerVertex(*this, c)) return m_bRecordDamaged = true, false;
                for (std::uint32_t i = 0; i < c; ++i) {
                    ZVert& v = GetV(int(i));
                    if (norm) {
                        v.Normal() = GetPoint(r);
                    } else if (puvw) {
                        v.parentBary = GetPoint(r);
                    } else if (cord) {
                        r.value(v.UV().x);
                        r.value(v.UV().y);
                    } else if (vcol) {
                        float c4[4];
                        for (float& x : c4) r.value(x);
                        // The channels are stored with the first and third exchanged: 0.1, 0.2,
                        // 0.3, 1 in the file becomes Set(0.3, 0.2, 0.1, 1). The older record uses
                        // the same order.
                        v.Color().Set(c4[2], c4[1], c4[0], c4[3]);
                    } else {
                        r.value(v.parentFaceId);
                    }
                }
            } else if (r.is("MUVW")) {
                const std::uint32_t c = r.count<int>(24, 3);
                if (!PerVertex(*this, c)) return m_bRecordDamaged = true, false;
                for (std::uint32_t i = 0; i < c; ++i) GetV(int(i)).mapUVW = GetPoint(r);
            } else if (r.is("FACE")) {
                r.blank();
                // The corners are taken as they come; their range is tested in FinishRead, when
                // the final vertex count is known.
                SetFSize(int(r.count<int>(16, 4)));
                for (ZFace& face : m_faces) {
                    int v[4];
                    for (int& x : v) r.value(x);
                    face.SetVertex(v[0], v[1], v[2]);
                    face.GetSubMeshID() = v[3];
                }
            } else if (r.is("TXNM")) {
                r.blank();
                int len = r.value<int>();
                // The binary form stores a second length with the string, and that one decides how
                // many bytes follow. A value too large for an int is turned into -1, so the next
                // check rejects it.
                if (withSeparators) {
                    unsigned long second = 0;
                    is >> second;
                    len = second > 0x7FFFFFFFul ? -1 : int(second);
                }
                if (len < 0) is.throw_exception("texture name length (damaged data)");
                if (len >= 2000) {
                    // No file name is that long: pass over it and keep none.
                    CheckCount(is, len, 1, "texture name");
                    // A small fixed buffer avoids an allocation of the declared length. A length
                    // of 2100 is passed over as four reads of 512 bytes and one of 52.
                    char buf[512];
                    for (long left = len; left > 0;) {
                        const unsigned k = unsigned(left < 512 ? left : 512);
                        is.read(buf, k);
                        left -= k;
                    }
                    m_TexFileName = String();
                    m_bRecordDamaged = true;
                } else {
                    bool changed = false;
                    m_TexFileName = piecerec::FileNameOnly(r.text(std::uint32_t(len)), changed);
                    // Malformed bytes read as replacement characters, longer once written: a name
                    // that would then be too long to read back is kept by none.
                    if (ToDisk(m_TexFileName.view()).size() >= 2000) m_TexFileName = String(), changed = true;
                    if (changed) m_bRecordDamaged = true;
                }
                r.end_line();
            } else if (r.is("TCST")) {
                r.blank();
                r.value(m_bHasTexCoord);
            } else if (r.is("MTEX")) {
                r.end_line();
                if (!m_TexPaint.LoadWY(is, scene, int(version), name, withSeparators))
                    return m_bRecordDamaged = true, false;
            } else if (r.is("MMWD")) {
                r.blank();
                r.value(m_MaxWidth2d);
            } else if (r.is("DPID")) {
                r.blank();
                r.value(m_bDlgPosInitilized);
            } else if (r.is("DLPS")) {
                // SaveWY writes no such block. Its points are read and dropped so that the stream
                // stands at the next tag; otherwise coordinates would be taken for tags.
                int c = 0;
                is >> c;
                CheckCount(is, c, is.ascii() ? 6 : 24, "DLPS");
                for (int i = 0; i < c; ++i) {
                    Pnt3 p;
                    is >> p.x >> p.y >> p.z;
                }
            } else if (r.is("SPLN")) {
                r.blank();
                m_SplineVarray.resize(piecerec::NestedCount(r));
                for (CSpline& spl : m_SplineVarray) nested(spl.LoadWY(is, version, name, withSeparators));
                // The flags are matched to the splines at once, all false, so the two lists agree
                // in length even when no "SBFG" follows. A later "SBFG" sets the length by its own
                // count.
                m_SplBoundFlags.resize(m_SplineVarray.size(), false);
            } else if (r.is("SBFG")) {
                r.blank();
                m_SplBoundFlags.resize(r.count<int>(1), false);  // a read cut short leaves no flag unset
                for (unsigned i = 0; i < m_SplBoundFlags.size(); ++i) {
                    bool b = false;
                    r.value(b);
                    m_SplBoundFlags[int(i)] = b;
                }
            } else if (r.is("SCLD")) {
                r.value(m_Scld);
            } else if (r.is("BDLN")) {
                r.blank();
                m_LineArr.resize(piecerec::NestedCount(r));
                // A boundary line that cannot be read ends the whole record, whereas a bad seam
                // line in "SMLN" just marks it.
                for (CLineArray2D& l : m_LineArr)
                    if (!l.LoadWY(is, version, name, withSeparators)) return m_bRecordDamaged = true, false;
            } else if (r.is("CTLE") || r.is("ORCT")) {
                CSeamLine& net = r.is("CTLE") ? m_3DCline : m_Ori3DCline;
                piecerec::SkipLine(is);
                nested(net.LoadWY(is, version, name, withSeparators));
            } else if (r.is("CRFG")) {
                r.blank();
                r.value(m_bColorFlag);
            } else if (r.is("COLR")) {
                r.blank();
                r.value(m_Color);
            } else if (r.is("LYID")) {
                r.blank();
                r.value(m_MsLayerId);
            } else if (r.is("NTOO")) {
                r.blank();
                piecerec::ReadIds(r, m_Ntoo, false);
            } else if (r.is("MSEP")) {
                r.blank();
                r.value(m_bUnwrapped);
            } else if (r.is("VER2")) {
                r.blank();
                const std::uint32_t c = r.count<int>(24, 3);
                // Pattern positions belong to the vertices already read: another count is damage.
                if (GetVSize() != 0 && c != std::uint32_t(GetVSize())) return m_bRecordDamaged = true, false;
                SetVSize(int(c));
                for (ZVert& v : m_vertices) v.Co2d() = GetPoint(r);
            } else if (r.is("MFIN")) {
                r.blank();
                const std::uint32_t c = r.count<int>(4);
                // A count equal to the vertices but not to the faces is read as one source index
                // per vertex. With 100 vertices and 180 faces, 100 entries go to the vertices and
                // 180 to the faces; if both numbers are 100, the entries are kept for the faces.
                if (c == std::uint32_t(GetVSize()) && c != std::uint32_t(GetFSize())) {
                    for (ZVert& v : m_vertices) r.value(v.sourceIndex);
                    keepMfin = false;
                } else {
                    keptMfin.resize(c);
                    for (int& x : keptMfin) r.value(x);
                    // The last MFIN block decides: a per-vertex list clears this again, so an
                    // earlier face list is not applied.
                    keepMfin = true;
                }
            } else if (r.is("SMLN")) {
                r.blank();
                m_SeamLines2D.resize(piecerec::NestedCount(r));
                for (CLineArray2D& l : m_SeamLines2D) nested(l.LoadWY(is, version, name, withSeparators));
            } else if (r.is("PINF")) {
                r.blank();
                r.value(m_bProjInfoExisted);
            } else if (r.is("LMES") || r.is("LINF")) {
                cvector<_clineInformIn2D>& list = r.is("LMES") ? m_ClineInfo2D : m_LineInfo2D;
                r.blank();
                list.resize(piecerec::NestedCount(r));
                for (_clineInformIn2D& t : list) nested(qorb::LoadWY(t, is, version, name, withSeparators));
            } else if (r.is("NOCH")) {
                r.blank();
                m_Notch3D.resize(piecerec::NestedCount(r));
                for (CNotch3D& x : m_Notch3D) nested(x.LoadWY(is, version, name, withSeparators));
            } else if (r.is("NH2D")) {
                r.blank();
                m_Notch2D.resize(piecerec::NestedCount(r));
                for (CNotch2D& x : m_Notch2D) nested(x.LoadWY(is, version, name, withSeparators));
            } else if (r.is("GL3D")) {
                piecerec::SkipLine(is);
                // The result is not used because false also stands for a block without arrows; a
                // half-read arrow sets the damage flag by itself.
                LoadArrowWY(is, version, name, withSeparators);
            } else if (r.is("PENL")) {
                r.blank();
                m_PencilLines.resize(piecerec::NestedCount(r));
                for (CFreehandLine& x : m_PencilLines) nested(x.LoadWY(is, version, name, withSeparators));
            } else if (r.is("FU2D")) {
                piecerec::SkipLine(is);
                nested(m_FeaLinePts.LoadWY(is, version, name, withSeparators));
            } else if (r.is("PONT")) {
                r.blank();
                m_MarkPts.resize(piecerec::NestedCount(r));
                for (unsigned i = 0; i < m_MarkPts.size(); ++i) {
                    CMarkPoint& mark = m_MarkPts[int(i)];
                    nested(mark.LoadWY(is, version, name, withSeparators));
                    // Marks are numbered from 1 by their place in the list, whatever the record
                    // holds for them.
                    mark.number = int(i) + 1;
                }
            } else if (r.is("GL2D")) {
                r.blank();
                m_GLines2D.resize(piecerec::NestedCount(r));
                for (C3DLine& x : m_GLines2D) nested(x.LoadWY(is, version, name, withSeparators));
            } else if (r.is("G2DB")) {
                r.blank();
                piecerec::ReadPoints(r, m_GLine2DPts);
            } else if (r.is("TEXT")) {
                r.blank();
                m_Texts.resize(piecerec::NestedCount(r));
                for (PieceTextLabel& t : m_Texts) nested(t.LoadWY(is, version, name, withSeparators));
            } else if (r.is("BTNH")) {
                r.blank();
                m_ButtonHoles.resize(piecerec::NestedCount(r));
                for (_ButtonHole& h : m_ButtonHoles) nested(h.LoadWY(is, version, name, withSeparators));
            } else if (r.is("CVFG")) {
                r.blank();
                m_CvFlags.resize(r.count<int>(1), false);
                for (unsigned i = 0; i < m_CvFlags.size(); ++i) {
                    bool b = false;
                    r.value(b);
                    m_CvFlags[int(i)] = b;
                }
            } else if (r.is("TYPE")) {
                r.blank();
                r.value(m_Type);
            } else if (r.is("LPPT")) {
                r.blank();
                m_LoopPts.resize(r.count<unsigned>(24, 3));
                for (Pnt3& p : m_LoopPts) p = GetPoint(r);
            } else if (r.is("XXOK")) {
                r.end_line();
                ended = true;
            }
        }
        // The record's end tag may also be the stream's last 4 bytes.
        if (!ended && !r.is("XXOK")) m_bRecordDamaged = true;
        // The null pointer tells FinishRead that no list of face origins was kept, so the faces
        // keep the ids they have.
        return piecerec::FinishRead(*this, keepMfin ? &keptMfin : nullptr, true);
    } catch (const std::exception&) {
        // Errors raised by the stream or by a count check end here. The members read so far are
        // still in the piece, but the result tells the caller not to use it.
        m_bRecordDamaged = true;
        return false;
    }
}

namespace piecerec {

// The order is fixed: corners are checked before edges are built, edges exist before ids that name
// them are checked, and normals come after both checks. False leaves the piece flagged as damaged.
bool FinishRead(CToyMesh& m, const cvector<int>* mfin, bool designForm) {
    // A list whose length differs from the number of faces cannot be matched to them and is
    // ignored without marking damage.
    if (mfin && int(mfin->size()) == m.GetFSize())
        for (int i = 0; i < m.GetFSize(); ++i) m.GetF(i).sourceFaceId = (*mfin)[i];
    if (!FacesValid(m)) {
        m.m_bRecordDamaged = true;
        return false;
    }
    m.CreateEdgeInfoOfMesh();
    // Every later walk indexes the piece's mesh by these ids: one out of range is damage.
    if (!MeshIdsValid(m)) {
        m.m_bRecordDamaged = true;
        return false;
    }
    m.ComputeNormals(false, true);
    m.DetectAndAdjustNormal(false, nullptr);
    // The older form ends here, so its marks, paint rectangles and pencil faces stay as they were
    // read.
    if (!designForm) return true;
    // The marks may come before the faces and pattern positions they lie on: their base points
    // are taken once the whole record is read.
    for (CMarkPoint& mark : m.m_MarkPts) CompleteMarkBase(m, mark);
    m.SetBoundaryFlag(0, 0, 0);
    // The design form has quads only where it has paint images.
    if (!m.m_TexPaint.m_ImageTextures.empty()) FillPaintQuads(m);
    // Unlike the checks above, a mended pencil line leaves the piece usable: the damage is noted,
    // and the result stays true.
    if (RepairPencilFaces(m, m.m_PencilLines)) m.m_bRecordDamaged = true;
    // Lengths and mean computed for an earlier shape do not fit the new vertices, so both are
    // marked as not computed.
    m.m_edgeLengthsInitialised = false;
    m.m_meanValid = false;
    return true;
}

}  // namespace piecerec

}  // namespace qorb
