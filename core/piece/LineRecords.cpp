/*
 * Writes and reads three tagged records of a flattened piece: a 2D line, a cut line's trace and a
 * set of face points. The design form and the older form share one reading loop for lines and one
 * for traces, while face points have a loop for each form. A loop takes a tag, fills the matching
 * field and goes on until the end tag or the end of the stream, so a field whose tag is absent
 * keeps its former value. Ids are checked against a mesh in a separate call.
 */
#include "core/piece/LineRecords.h"

#include <cmath>

#include "core/mesh/ZBaseMesh.h"
#include "core/piece/RecordIO.h"

namespace qorb {

using namespace piecerec;

// ---------------------------------------------------------------------------------------------------
// 2D line

void CLineArray2D::ComputeEvenDividedPoints() {
    // Too few divisions leave divPoints as it was, old points included.
    if (divisions < 2) return;
    divPoints.resize(unsigned(divisions - 1));
    double total = 0;
    for (const Pnt4& s : segments) total += std::sqrt((s.x - s.z) * (s.x - s.z) + (s.y - s.w) * (s.y - s.w));
    // The targets grow with i, so one walk along the chain serves all of them.
    unsigned k = 0;
    // With segments of lengths 3 and 5 and 4 divisions the targets are 2, 4 and 6: the first falls
    // in segment 0 at f = 2/3, the others in segment 1 at f = 1/5 and 3/5. k and along stay put
    // after a hit, so the next target may land in the same segment.
    double along = 0;
    for (int i = 0; i + 1 < divisions; ++i) {
        const double t = (i + 1) * (total / divisions);
        for (; k < segments.size(); ++k) {
            const Pnt4& s = segments[k];
            const double l = std::sqrt((s.x - s.z) * (s.x - s.z) + (s.y - s.w) * (s.y - s.w));
            if (l < 1e-6) continue;  // counts in the total, not in the walk
            if (t < along + l) {
                const double f = (t - along) / l;
                divPoints[i] = Pnt3(s.x + f * (s.z - s.x), s.y + f * (s.w - s.y), 0);
                break;
            }
            along += l;
        }
        // past the end: the point keeps its value
    }
}

namespace {

// What the readers of both forms take after "NDIV": divisions - 1 points.
unsigned WrittenDivPoints(int divisions) { return divisions >= 2 ? unsigned(divisions - 1) : 0u; }

Pnt3 DivPointOrZero(const cvector<Pnt3>& pts, unsigned i) { return i < pts.size() ? pts[i] : Pnt3(); }

}  // namespace

bool CLineArray2D::SaveV100(CStreamBaseO& os) const {
    os << "PNTS " << int(segments.size()) << "\n";
    for (const Pnt4& s : segments) os << s.x << " " << s.y << " " << s.z << " " << s.w << "\n";
    os << "FLAG " << flag << "\n";
    os << "CLID " << clineId << "\n";
    os << "INID " << innerId << "\n";
    os << "LNTY " << lineType << "\n";
    os << "LDIR " << direction << "\n";
    // No blank here, since Read takes this value without calling blank() first, unlike for the
    // neighbouring tags.
    os << "TYPE" << type << "\n";
    os << "NDIV " << divisions << "\n";
    for (unsigned i = 0; i < WrittenDivPoints(divisions); ++i) PutPoint(os, DivPointOrZero(divPoints, i));
    os << "END!";
    return true;
}

bool CLineArray2D::Save(CStreamBaseO& os) const {
    os << "PNTS" << int(segments.size());
    for (const Pnt4& s : segments) {
        if (os.ascii())
            os << s.x << " " << s.y << " " << s.z << " " << s.w;
        else
            os << s.x << s.y << s.z << s.w;  // 32 bytes
    }
    os << "FLAG" << flag << "CLID" << clineId << "INID" << innerId << "TYPE" << type << "LTYP" << lineType;
    os << "NDIV " << divisions << "\n";
    for (unsigned i = 0; i < WrittenDivPoints(divisions); ++i) os << DivPointOrZero(divPoints, i);
    os << "END!";
    return true;
}

// The one loop behind LoadWY, LoadV100 and Load. Tags may come in any order, and a false return
// leaves the fields read so far changed.
bool CLineArray2D::Read(CStreamBaseI& is, bool withSeparators, bool designForm) {
    TagReader r(is, withSeparators && designForm);
    for (;;) {
        bool more = r.next("END!");
        if (r.is("END!") || !more) return true;  // nothing follows "END!"
        if (r.is("PNTS")) {
            r.blank();
            segments.resize(r.count<int>(32, 4));
            for (Pnt4& s : segments) {
                r.value(s.x);
                r.value(s.y);
                r.value(s.z);
                r.value(s.w);
            }
        } else if (r.is("FLAG")) {
            r.blank();
            r.value(flag);
        } else if (r.is("CLID")) {
            r.blank();
            r.value(clineId);
        } else if (r.is("INID")) {
            r.blank();
            r.value(innerId);
        } else if (r.is("TYPE")) {
            r.value(type);
        } else if (designForm && (r.is("LNTY") || r.is("LDIR"))) {
            r.blank();
            r.value(r.is("LNTY") ? lineType : direction);
        } else if (!designForm && r.is("LTYP")) {
            r.value(lineType);
        } else if (r.is("NDIV")) {
            // The older writer puts a blank and a line end around the count here too; a binary
            // stream holds them as raw bytes.
            const bool rawAround = designForm ? false : !is.ascii();
            // The bytes on both sides of the count must be consumed, or the count and the points
            // after it would be read from shifted positions.
            if (rawAround) r.end_line();
            r.blank();
            int d = r.value<int>();
            if (rawAround) r.end_line();
            // A stored 5 gives n = 4 points; 0 or -3 gives n = 0 and divisions = 1. divPoints must
            // be sized by n before the loop, which reads as many points as the list holds.
            const unsigned n = r.check_count(d >= 2 ? d - 1 : 0, 24, 3);
            divisions = d < 1 ? 1 : d;
            divPoints.resize(n);
            for (Pnt3& p : divPoints) {
                // Mirrors the writers: SaveV100 puts out x, y and z as separate values, Save the
                // point as a whole.
                if (designForm)
                    p = GetPoint(r);
                else
                    r.value(p);
            }
        } else {
            return false;
        }
    }
}

bool CLineArray2D::LoadWY(CStreamBaseI& is, float, CString, bool withSeparators) {
    return Read(is, withSeparators, true);
}

bool CLineArray2D::LoadV100(CStreamBaseI& is, float, CString) { return Read(is, false, true); }

bool CLineArray2D::Load(CStreamBaseI& is) { return Read(is, false, false); }

// ---------------------------------------------------------------------------------------------------
// Trace of a cut line

bool SaveV100(const _clineInformIn2D& t, CStreamBaseO& os) {
    os << "EIDS " << int(t.edgeIds.size()) << "\n";
    PutIds(os, t.edgeIds);
    os << "VIDS " << int(t.vertexIds.size()) << "\n";
    PutIds(os, t.vertexIds);
    os << "LARR " << int(t.lineArray.size()) << "\n";
    PutIds(os, t.lineArray);
    os << "CLID " << t.clineId << "\n";
    os << "TYPE " << t.type << "\n";
    // The value follows its tag directly, because ReadTrace calls no blank() for LNTP.
    os << "LNTP" << t.lineType << "\n";
    os << "END!" << "\n";
    return true;
}

bool Save(const _clineInformIn2D& t, CStreamBaseO& os) {
    auto ids = [&](const char* tag, const cvector<int>& v) {
        os << tag << int(v.size());
        for (int x : v) os << x;
    };
    ids("EIDS", t.edgeIds);
    ids("VIDS", t.vertexIds);
    ids("LARR", t.lineArray);
    os << "CLID" << t.clineId << "TYPE" << t.type << "LNTP" << t.lineType << "END!";
    return true;
}

namespace {

bool ReadTrace(_clineInformIn2D& t, CStreamBaseI& is, bool withSeparators, bool designForm) {
    TagReader r(is, withSeparators && designForm);
    for (;;) {
        bool more = r.next("END!");
        if (r.is("END!")) {
            // SaveV100 ends the record with a line end and Save does not, so only the design form
            // consumes one. Left in the stream, it would stand in front of whatever is read next.
            if (more && designForm) r.end_line();
            return true;
        }
        if (!more) return true;
        if (r.is("EIDS") || r.is("VIDS")) {
            r.blank();
            ReadIds(r, r.is("EIDS") ? t.edgeIds : t.vertexIds);
        } else if (r.is("LARR")) {
            r.blank();
            // Unlike edge and vertex ids, these entries skip CheckedId, so a value below -1 is
            // stored instead of raising the damaged data exception. CheckMeshIds leaves this list
            // out as well.
            ReadIds(r, t.lineArray, false);
        } else if (r.is("CLID")) {
            r.blank();
            r.value(t.clineId);
        } else if (r.is("TYPE")) {
            r.blank();
            r.value(t.type);
        } else if (r.is("LNTP")) {
            r.value(t.lineType);
        }
        // any other 4 bytes: the next 4 are the next tag
    }
}

}  // namespace

bool LoadWY(_clineInformIn2D& t, CStreamBaseI& is, float, CString, bool withSeparators) {
    return ReadTrace(t, is, withSeparators, true);
}

bool LoadV100(_clineInformIn2D& t, CStreamBaseI& is, float, CString) { return ReadTrace(t, is, false, true); }

bool Load(_clineInformIn2D& t, CStreamBaseI& is) { return ReadTrace(t, is, false, false); }

// ReadTrace can only reject ids below -1, as the upper limit depends on the mesh; this call tests
// both ends. With 10 edges, edge ids -1 to 9 pass and 10 fails.
bool CheckMeshIds(const _clineInformIn2D& t, const ZBaseMesh& mesh) {
    return IdsIn(t.edgeIds, mesh.GetESize()) && IdsIn(t.vertexIds, mesh.GetVSize());
}

// ---------------------------------------------------------------------------------------------------
// Face points

bool _FacePointInfo::SaveV100(CStreamBaseO& os) const {
    os << "FFID " << int(faceIds.size()) << "\n";
    PutIds(os, faceIds);
    os << "BARY " << int(bary.size()) << "\n";
    for (const Pnt3& p : bary) PutPoint(os, p);
    // Written even when pts2D is empty, so a record read back by LoadWY has has2D set whatever it
    // was before saving.
    os << "FP2D " << int(pts2D.size()) << "\n";
    for (const Pnt3& p : pts2D) PutPoint(os, p);
    os << "ENDF" << "\n";
    return true;
}

bool _FacePointInfo::Save(CStreamBaseO& os) const {
    os << "FFID" << int(faceIds.size());
    for (int f : faceIds) os << f;
    os << "BARY" << int(bary.size());
    for (const Pnt3& p : bary) os << p;
    os << "ENDF";
    return true;
}

bool _FacePointInfo::LoadWY(CStreamBaseI& is, float, CString, bool withSeparators) {
    TagReader r(is, withSeparators);
    for (;;) {
        bool more = r.next("ENDF");
        if (r.is("ENDF")) {
            if (more) r.end_line();
            return true;
        }
        if (!more) return true;
        if (r.is("FFID")) {
            r.blank();
            ReadIds(r, faceIds);
        } else if (r.is("BARY")) {
            r.blank();
            ReadPoints(r, bary);
        } else if (r.is("FP2D")) {
            r.blank();
            ReadPoints(r, pts2D);
            has2D = true;
        } else {
            return false;
        }
    }
}

// Accepts just the tags that Save writes: FP2D counts as unknown here and gives false, and pts2D
// and has2D keep their former values.
bool _FacePointInfo::Load(CStreamBaseI& is) {
    TagReader r(is, false);
    for (;;) {
        bool more = r.next("ENDF");
        if (r.is("ENDF") || !more) return true;
        if (r.is("FFID")) {
            ReadIds(r, faceIds);
        } else if (r.is("BARY")) {
            bary.resize(r.count<int>(24));
            for (Pnt3& p : bary) r.value(p);
        } else {
            return false;
        }
    }
}

bool _FacePointInfo::CheckMeshIds(const ZBaseMesh& mesh) const { return IdsIn(faceIds, mesh.GetFSize()); }

}  // namespace qorb
