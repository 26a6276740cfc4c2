// The piece's other written forms: the older record "PROP" ... "XXOK", the pattern template
// "MIDX " ... "ZEND" and the piece of an exchange scene "TYMSID" ... "MSEND ".
#include <cstring>
#include <exception>
#include <string>

#include "core/piece/CToyMesh.h"
#include "core/piece/CToyMeshRecordIO.h"
#include "core/piece/NestedPiece.h"
#include "core/piece/RecordIO.h"
#include "qorb/DiskText.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

// Reads the count, checks it against the smallest size an element can have, and sizes the list
// after that; the check comes first so that a damaged count does not lead to a huge allocation.
template <class List>
std::uint32_t OldCount(CStreamBaseI& is, List& list, std::uint64_t minBytes, const char* what) {
    int n = 0;
    is >> n;
    const std::uint32_t c = CheckCount(is, n, minBytes, what);
    list.resize(c);
    return c;
}

// Serves blocks whose values go into the vertices or are dropped, where there is no list to size.
// The caller compares the count with the mesh itself.
std::uint32_t OldCountOnly(CStreamBaseI& is, std::uint64_t minBytes, const char* what) {
    int n = 0;
    is >> n;
    return CheckCount(is, n, minBytes, what);
}

}  // namespace

// Tags and values follow one another without blanks or line ends. "VER2" has to stay ahead of
// "VER3" and the other vertex blocks, because in Load it is the one block that sizes the vertices.
// The mesh id and the unwrapped flag are not part of this form.
bool CToyMesh::Save(CStreamBaseO& os, C3DScene&) const {
    const int n = GetVSize(), f = GetFSize();
    os << "PROP" << GetSmoothAngle();
    os << "VER2" << n;
    for (const ZVert& v : m_vertices) os << v.Co2d();
    os << "VER3" << n;
    for (const ZVert& v : m_vertices) os << v.Co3d();
    os << "MFIN" << f;
    for (const ZFace& face : m_faces) os << face.sourceFaceId;
    // An empty block: the count 0 is read back and no value follows, so mapUVW is not stored.
    os << "MUVW" << 0;
    os << "VCOL" << n;
    // The first and third channels change places on disk, and Load exchanges them back.
    for (const ZVert& v : m_vertices) os << v.Color()[2] << v.Color()[1] << v.Color()[0] << v.Color()[3];
    os << "NORM" << n;
    for (const ZVert& v : m_vertices) os << v.Normal();
    os << "CORD" << n;
    for (const ZVert& v : m_vertices) {
        // In text a blank has to part the two numbers; in binary it would be an extra byte that
        // puts the reader out of step.
        if (os.ascii())
            os << v.UV().x << " " << v.UV().y;
        else
            os << v.UV().x << v.UV().y;  // 16 bytes
    }
    os << "FACE" << f;
    // Three corners make an entry here, against four integers in the design form, so the sub-mesh
    // id does not survive this form.
    for (const ZFace& face : m_faces) os << face.GetIndex(0) << face.GetIndex(1) << face.GetIndex(2);
    os << "SPLN" << int(m_SplineVarray.size());
    for (const CSpline& spl : m_SplineVarray) spl.Save(os);
    os << "SBFG" << int(m_SplBoundFlags.size());
    for (bool b : m_SplBoundFlags) os << b;
    os << "SCLD" << m_Scld;
    os << "TXNM";
    if (os.ascii())
        os << m_TexFileName.c_str();
    else
        os << m_TexFileName;
    os << "MMWD" << m_MaxWidth2d << "DPID" << m_bDlgPosInitilized;
    os << "LINE" << int(m_LineArr.size());
    for (const CLineArray2D& l : m_LineArr) l.Save(os);
    os << "CTLE";
    m_3DCline.Save(os);
    os << "ORCT";
    m_Ori3DCline.Save(os);
    os << "SMLN" << int(m_SeamLines2D.size());
    for (const CLineArray2D& l : m_SeamLines2D) l.Save(os);
    // Just the projection data depends on the unwrapped state. Unlike SaveWY, this form writes 2D
    // positions, notches, arrows and marks for any piece.
    if (m_bUnwrapped) {
        os << "PINF" << m_bProjInfoExisted;
        os << "PFID" << n;
        for (const ZVert& v : m_vertices) os << v.parentFaceId;
        os << "PUVW" << n;
        for (const ZVert& v : m_vertices) os << v.parentBary;
    }
    os << "CRFG" << m_bColorFlag << "COLR" << m_Color << "LYID" << m_MsLayerId;
    os << "NTOO" << int(m_Ntoo.size());
    for (int x : m_Ntoo) os << x;
    os << "LMES" << int(m_ClineInfo2D.size());
    for (const _clineInformIn2D& t : m_ClineInfo2D) qorb::Save(t, os);
    os << "LINF" << int(m_LineInfo2D.size());
    for (const _clineInformIn2D& t : m_LineInfo2D) qorb::Save(t, os);
    os << "MARK" << int(m_Notch3D.size());
    for (const CNotch3D& x : m_Notch3D) x.Save(os);
    os << "AROW";
    SaveArrow(os);
    os << "PENL" << int(m_PencilLines.size());
    for (const CFreehandLine& x : m_PencilLines) x.Save(os);
    os << "FU2D";
    m_FeaLinePts.Save(os);
    os << "PONT" << int(m_MarkPts.size());
    for (const CMarkPoint& x : m_MarkPts) x.Save(os);
    os << "GL2D" << int(m_GLines2D.size());
    for (const C3DLine& l : m_GLines2D) {
        // Two integers and two points come first, then three lists, each led by its own count.
        // Load reads them in the same order, with no tag between them to find the place again.
        os << l.cf[0] << l.cf[1] << l.cpt[0] << l.cpt[1];
        os << int(l.baryCenterCoors.size());
        for (const Pnt3& p : l.baryCenterCoors) os << p;
        os << int(l.ipts.size());
        for (const Pnt3& p : l.ipts) os << p;
        os << int(l.ifs.size());
        for (int x : l.ifs) os << x;
    }
    os << "G2DB" << int(m_GLine2DPts.size());
    for (const Pnt3& p : m_GLine2DPts) os << p;
    os << "CCNV" << m_bFlag3;
    os << "XXOK";
    return true;
}

// Reads the record that Save writes, block by block in whatever order the tags come. A vertex
// count that does not fit, an exception or a failed final check gives false; a nested object that
// fails just sets m_bRecordDamaged, and reading continues.
bool CToyMesh::Load(CStreamBaseI& is, C3DScene&) {
    clear();
    m_bRecordDamaged = false;
    cvector<int> keptMfin;
    bool keepMfin = false;
    TagReader r(is, false);
    // These are the smallest sizes for the count checks. In text a point needs at least three
    // digits and two separators, as in "0 0 0", which makes 5 characters, and a number needs 1; in
    // binary they are three doubles and one 4-byte value.
    const std::uint64_t point = is.ascii() ? 5 : 24, word = is.ascii() ? 1 : 4;
    auto nested = [&](bool ok) {
        if (!ok) m_bRecordDamaged = true;
    };
    try {
        bool ended = false;
        while (!ended && r.next()) {
            if (r.is("PROP")) {
                double a = 0;
                is >> a;
                SetSmoothAngle(a);
            } else if (r.is("VER2")) {
                const std::uint32_t c = OldCountOnly(is, point, "VER2");
                // Once there are vertices, a second list of 2D positions has to match their number
                // exactly, since the entries belong to them one by one.
                if (GetVSize() != 0 && c != std::uint32_t(GetVSize())) return m_bRecordDamaged = true, false;
                SetVSize(int(c));
                for (ZVert& v : m_vertices) is >> v.Co2d();
            } else if (r.is("VER3") || r.is("NORM") || r.is("MUVW") || r.is("VCOL") || r.is("CORD") ||
                       r.is("PFID") || r.is("PUVW")) {
                const bool vcol = r.is("VCOL"), cord = r.is("CORD"), pfid = r.is("PFID");
                // The minimum per entry follows the tag: one word for a face id, four words for a
                // colour or a coordinate pair, which is 16 bytes in binary, and a point for the
                // rest.
                const std::uint32_t c = OldCountOnly(is, pfid ? word : vcol || cord ? 4 * word : point, "per vertex");
                // Blocks in this branch do not enlarge the mesh, so "VER2" has to come first. A
                // shorter list is accepted and leaves the remaining vertices as they were.
                if (c > std::uint32_t(GetVSize())) return m_bRecordDamaged = true, false;
                for (std::uint32_t i = 0; i < c; ++i) {
                    ZVert& v = GetV(int(i));
                    if (r.is("VER3")) {
                        is >> v.Co3d();
                    } else if (r.is("NORM")) {
                        is >> v.Normal();
                    } else if (r.is("MUVW")) {
                        is >> v.mapUVW;
                    } else if (r.is("PUVW")) {
                        is >> v.parentBary;
                    } else if (pfid) {
                        is >> v.parentFaceId;
                    } else if (vcol) {
                        float c4[4];
                        for (float& x : c4) is >> x;
                        // Undoes the exchange made by Save: the first value read is the third
                        // channel.
                        v.Color().Set(c4[2], c4[1], c4[0], c4[3]);
                    } else {
                        is >> v.UV().x >> v.UV().y;
                    }
                }
            } else if (r.is("MFIN")) {
                const std::uint32_t c = OldCountOnly(is, word, "MFIN");
                if (c == std::uint32_t(GetVSize()) && c != std::uint32_t(GetFSize())) {
                    for (ZVert& v : m_vertices) is >> v.sourceIndex;
                    keepMfin = false;
                } else {
                    // Save writes this block ahead of "FACE", so the faces the ids belong to may
                    // not exist yet. The ids wait here, and FinishRead assigns them if their
                    // number equals that of the faces.
                    keptMfin.resize(c);
                    for (int& x : keptMfin) is >> x;
                    keepMfin = true;
                }
            } else if (r.is("DLPS")) {
                const std::uint32_t c = OldCountOnly(is, point, "DLPS");
                // The points are read and dropped, which brings the stream to the next tag.
                for (std::uint32_t i = 0; i < c; ++i) {
                    Pnt3 p;
                    is >> p;
                }
            } else if (r.is("FACE")) {
                // Sizes the face list directly. The corner indices are not tested until
                // FinishRead, which refuses the piece if one of them names no vertex.
                OldCount(is, m_faces, 3 * word, "FACE");
                for (ZFace& face : m_faces) {
                    int v[3];
                    is >> v[0] >> v[1] >> v[2];
                    face.SetVertex(v[0], v[1], v[2]);
                }
            } else if (r.is("SPLN")) {
                OldCount(is, m_SplineVarray, 4, "SPLN");
                for (CSpline& spl : m_SplineVarray) nested(spl.Load(is));
                // Gives each spline a false flag in case no "SBFG" follows; a later one replaces
                // the length with its own count.
                m_SplBoundFlags.resize(m_SplineVarray.size(), false);
            } else if (r.is("SBFG")) {
                OldCount(is, m_SplBoundFlags, 1, "SBFG");
                for (unsigned i = 0; i < m_SplBoundFlags.size(); ++i) {
                    bool b = false;
                    is >> b;
                    m_SplBoundFlags[int(i)] = b;
                }
            } else if (r.is("SCLD")) {
                is >> m_Scld;
            } else if (r.is("TXNM")) {
                String name;
                is >> name;
                bool changed = false;
                // A stored path is cut to its last component, and the cut marks the record as
                // damaged although the rest of the piece is kept.
                m_TexFileName = piecerec::FileNameOnly(name, changed);
                if (changed) m_bRecordDamaged = true;
            } else if (r.is("TXNB") || r.is("SPRG") || r.is("TIME") || r.is("FFNM")) {
                // Save does not write these tags. Each carries one double, which has to be
                // consumed so that the next four bytes read are a tag again.
                double d;
                is >> d;
            } else if (r.is("ITER")) {
                // Same treatment as above, but the value is an integer, so in binary fewer bytes
                // are passed over.
                int d;
                is >> d;
            } else if (r.is("MMWD")) {
                is >> m_MaxWidth2d;
            } else if (r.is("DPID")) {
                is >> m_bDlgPosInitilized;
            } else if (r.is("LINE") || r.is("SMLN")) {
                // Both tags carry a list of the same layout and differ in the member that receives
                // it.
                cvector<CLineArray2D>& list = r.is("LINE") ? m_LineArr.Write() : m_SeamLines2D;
                OldCount(is, list, 4, "2D lines");
                for (CLineArray2D& l : list) nested(l.Load(is));
            } else if (r.is("CTLE")) {
                m_3DCline.Load(is);
            } else if (r.is("ORCT")) {
                m_Ori3DCline.Load(is);
            } else if (r.is("PINF")) {
                is >> m_bProjInfoExisted;
            } else if (r.is("CRFG")) {
                is >> m_bColorFlag;
            } else if (r.is("COLR")) {
                is >> m_Color;
            } else if (r.is("LYID")) {
                is >> m_MsLayerId;
            } else if (r.is("NTOO")) {
                OldCount(is, m_Ntoo, word, "NTOO");
                for (int& x : m_Ntoo) is >> x;
            } else if (r.is("LMES") || r.is("LINF")) {
                cvector<_clineInformIn2D>& list = r.is("LMES") ? m_ClineInfo2D : m_LineInfo2D;
                OldCount(is, list, 4, "traces");
                for (_clineInformIn2D& t : list) nested(qorb::Load(t, is));
            } else if (r.is("MARK")) {
                OldCount(is, m_Notch3D, 4, "MARK");
                for (CNotch3D& x : m_Notch3D) nested(x.Load(is));
            } else if (r.is("AROW")) {
                // An arrow has no end tag to resync on: past a damaged block nothing reads in step,
                // so the record ends there with what it read.
                if (piecerec::ReadArrowBlock(*this, is) == piecerec::ArrowBlockEnd::Damaged) {
                    m_bRecordDamaged = true;
                    // Leaves the tag loop with ended still false. The final step below still runs,
                    // so a piece whose mesh was read in full can be returned as usable, with the
                    // damage flag set.
                    break;
                }
            } else if (r.is("PENL")) {
                OldCount(is, m_PencilLines, 4, "PENL");
                for (CFreehandLine& x : m_PencilLines) nested(x.Load(is));
            } else if (r.is("FU2D")) {
                nested(m_FeaLinePts.Load(is));
            } else if (r.is("PONT") || r.is("EXPT")) {
                OldCount(is, m_MarkPts, 4, "marks");
                for (CMarkPoint& x : m_MarkPts) nested(x.Load(is));
            } else if (r.is("GL2D")) {
                // The smallest entry is the fixed part of a line, two integers and two points, or
                // 56 bytes in binary; the three lists behind it are checked by counts of their
                // own.
                OldCount(is, m_GLines2D, 2 * word + 2 * point, "GL2D");
                for (C3DLine& l : m_GLines2D) {
                    is >> l.cf[0] >> l.cf[1] >> l.cpt[0] >> l.cpt[1];
                    OldCount(is, l.baryCenterCoors, point, "ALUV");
                    for (Pnt3& p : l.baryCenterCoors) is >> p;
                    OldCount(is, l.ipts, point, "INPT");
                    for (Pnt3& p : l.ipts) is >> p;
                    OldCount(is, l.ifs, word, "FSID");
                    for (int& x : l.ifs) is >> x;
                }
            } else if (r.is("G2DB")) {
                OldCount(is, m_GLine2DPts, point, "G2DB");
                for (Pnt3& p : m_GLine2DPts) is >> p;
            } else if (r.is("CCNV")) {
                is >> m_bFlag3;
            } else if (r.is("XXOK")) {
                ended = true;
            }
        }
        // Covers a stream that ends directly behind the closing tag: next() reports the end, yet
        // the tag it read is "XXOK", and the record is complete.
        if (!ended && !r.is("XXOK")) m_bRecordDamaged = true;
    } catch (const std::exception&) {
        // Kept from the older reader's contract in one respect: a damaged record is not a piece.
        m_bRecordDamaged = true;
        return false;
    }
    return piecerec::FinishRead(*this, keepMfin ? &keptMfin : nullptr, false);
}

// The template holds curves and lines but no mesh. "SMLN" stands here for the boundary flags of
// the splines, whereas in the other forms it introduces the seam lines, so the tag cannot be read
// without knowing the form.
bool CToyMesh::SavePtnTemplate(CStreamBaseO& os, C3DScene&) const {
    os << "MIDX " << m_MeshId << "\n";
    os << "CURV " << int(m_SplineVarray.size()) << "\n";
    for (const CSpline& spl : m_SplineVarray) spl.SaveV100(os);
    os << "SMLN " << int(m_SplBoundFlags.size()) << "\n";
    for (bool b : m_SplBoundFlags) os << b << " ";
    os << "SGLN " << int(m_LineArr.size()) << "\n";
    for (const CLineArray2D& l : m_LineArr) l.SaveV100(os);
    os << "ZEND" << "\n";
    return true;
}

// Follows the pattern of LoadWY, but nothing is checked or rebuilt at the end because no vertices
// or faces are read. A damaged curve marks the record and is passed; a damaged line ends the read
// with false.
bool CToyMesh::LoadPtnTemplate(CStreamBaseI& is, C3DScene&, float version, CString name, bool withSeparators) {
    clear();
    is.SetAsciiMode(!withSeparators);
    m_bRecordDamaged = false;
    TagReader r(is, withSeparators);
    try {
        bool ended = false;
        while (!ended && r.next()) {
            if (r.is("MIDX")) {
                r.blank();
                r.value(m_MeshId);
            } else if (r.is("CURV")) {
                r.blank();
                m_SplineVarray.resize(piecerec::NestedCount(r));
                for (CSpline& spl : m_SplineVarray)
                    if (!spl.LoadWY(is, version, name, withSeparators)) m_bRecordDamaged = true;
                // Without an "SMLN" block the flags still match the curves in number, all of them
                // false.
                m_SplBoundFlags.resize(m_SplineVarray.size(), false);
            } else if (r.is("SMLN")) {
                r.blank();
                m_SplBoundFlags.resize(r.count<int>(1));
                for (unsigned i = 0; i < m_SplBoundFlags.size(); ++i) {
                    bool b = false;
                    r.value(b);
                    m_SplBoundFlags[int(i)] = b;
                }
            } else if (r.is("SGLN") || (is.ascii() && r.is("BGLN"))) {
                // The second name for this block is accepted in text alone. In a binary stream
                // "BGLN" matches no branch, and its content is not read as lines.
                r.blank();
                m_LineArr.resize(piecerec::NestedCount(r));
                for (CLineArray2D& l : m_LineArr)
                    if (!l.LoadWY(is, version, name, withSeparators)) return m_bRecordDamaged = true, false;
            } else if (r.is("ZEND")) {
                r.end_line();
                ended = true;
            }
        }
        if (!ended && !r.is("ZEND")) m_bRecordDamaged = true;
    } catch (const std::exception&) {
        m_bRecordDamaged = true;
        return false;
    }
    // The piece has been cleared and refilled, so values computed for its former shape are marked
    // as not computed.
    m_edgeLengthsInitialised = false;
    m_meanValid = false;
    return true;
}

// Reads the exchange form, whose tags are six characters long, hence the 6 given to the tag reader
// and the trailing blank in "MSEND ". It rebuilds no edges and no normals; a caller that needs
// them has to have them built afterwards.
bool CToyMesh::LoadKQ(CStreamBaseI& is, C3DScene& scene, int version, CString name, bool withSeparators) {
    m_bRecordDamaged = false;
    // Versions from 12000 store coordinates and corners in turned orders this reader does not know.
    if (version > kMaxExchangeVersion) return false;
    // The version test stands before this line, so a piece refused for its version keeps its
    // former content.
    clear();
    is.SetAsciiMode(!withSeparators);
    TagReader r(is, withSeparators, 6);
    try {
        bool ended = false;
        while (!ended && r.next()) {
            if (r.is("TYMSID")) {
                r.blank();
                r.value(m_MeshId);
            } else if (r.is("MSANGL")) {
                r.blank();
                double a = 0;
                r.value(a);
                SetSmoothAngle(a);
            } else if (r.is("MSVERT")) {
                r.blank();
                const std::uint32_t c = r.count<int>(24, 3);
                // The first block sizes the mesh. A repeated one may overwrite the front vertices
                // but not go past the end.
                if (GetVSize() == 0)
                    SetVSize(int(c));
                else if (c > std::uint32_t(GetVSize()))
                    return m_bRecordDamaged = true, false;
                for (std::uint32_t i = 0; i < c; ++i) {
                    GetV(int(i)).Co3d() = piecerec::GetPoint(r);
                }
                MarkGeometryChanged();
            } else if (r.is("MSNORM") || r.is("VTCOLR") || r.is("STCORD")) {
                r.blank();
                const bool norm = r.is("MSNORM"), col = r.is("VTCOLR");
                // Entry sizes for the count check: a normal has three values in 24 bytes, a colour
                // four in 16, and a texture coordinate two in 16.
                const std::uint32_t c = norm ? r.count<int>(24, 3) : col ? r.count<int>(16, 4) : r.count<int>(16, 2);
                if (c > std::uint32_t(GetVSize())) return m_bRecordDamaged = true, false;
                for (std::uint32_t i = 0; i < c; ++i) {
                    ZVert& v = GetV(int(i));
                    if (norm) {
                        v.Normal() = piecerec::GetPoint(r);
                    } else if (col) {
                        float c4[4];
                        for (float& x : c4) r.value(x);
                        // This form stores the channels in the order Set takes them, without the
                        // exchange that the other two records need.
                        v.Color().Set(c4[0], c4[1], c4[2], c4[3]);
                    } else {
                        r.value(v.UV().x);
                        r.value(v.UV().y);
                    }
                }
            } else if (r.is("MSFACE")) {
                r.blank();
                // Three corners and a sub-mesh id make an entry, as in the design form; the corner
                // range is tested after the loop.
                SetFSize(int(r.count<int>(16, 4)));
                for (int i = 0; i < GetFSize(); ++i) {
                    int v[4];
                    for (int& x : v) r.value(x);
                    GetF(i).SetVertex(v[0], v[1], v[2]);
                    GetF(i).GetSubMeshID() = v[3];
                }
            } else if (r.is("MSTFNM")) {
                r.blank();
                int len = r.value<int>();
                // In binary a second length follows the first and replaces it, as in the design
                // form's texture name.
                if (withSeparators) len = r.value<int>();
                // The name is not kept; a length beyond what remains is damage.
                CheckCount(is, len, 1, "texture name");
                // The bytes have to be consumed even though the name is dropped, or the search for
                // the next tag would start inside it.
                std::string skip(len, '\0');
                if (len > 0) is.read(skip.data(), unsigned(len));
                r.end_line();
            } else if (r.is("ISMSST")) {
                r.blank();
                r.value(m_bHasTexCoord);
            } else if (r.is("ISTEXP")) {
                r.blank();
                // The value has no member to go to; reading it keeps the stream in step.
                bool dropped = false;
                r.value(dropped);
            } else if (r.is("TEXPAT")) {
                // Two raw bytes stand between the tag and the paint data, and the paint reader
                // expects to start behind them. If the stream ends here, the exception turns into
                // a damaged record below.
                char two[2];
                if (is.read(two, 2) != 2) is.throw_exception("end of stream after TEXPAT");
                if (!m_TexPaint.LoadKQ(is, scene, version, name, withSeparators))
                    return m_bRecordDamaged = true, false;
            } else if (r.is("MSEND ")) {
                r.end_line();
                ended = true;
            }
        }
        if (!ended && !r.is("MSEND ")) m_bRecordDamaged = true;
        // The corner indices are checked before the paint rectangles are filled, because that step
        // also updates the paint geometry of the mesh.
        if (!piecerec::FacesValid(*this)) return m_bRecordDamaged = true, false;
        // The condition is the presence of face records, while the design form asks for paint
        // images.
        if (!m_TexPaint.m_FaceRecords.empty()) piecerec::FillPaintQuads(*this);
        return true;
    } catch (const std::exception&) {
        m_bRecordDamaged = true;
        return false;
    }
}

// Runs the given reader on a piece that lies inside a larger stream and passes its outcome on to
// that stream. A failed read leaves an empty piece instead of a half-filled one. A piece that was
// read with losses is kept and gives true, but the stream is marked as damaged in both cases.
bool ReadNestedPiece(CToyMesh& piece, CStreamBaseI& is, const std::function<bool(CToyMesh&)>& read) {
    if (!read(piece)) {
        piece = CToyMesh();
        is.mark_damaged();
        return false;
    }
    if (piece.IsRecordDamaged()) is.mark_damaged();
    return true;
}

}  // namespace qorb
