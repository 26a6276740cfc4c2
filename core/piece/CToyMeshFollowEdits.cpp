// Marks and 2D notches that follow their 2D line when it is edited or deleted: each record keeps its
// ratio along the line, and its figure is rebuilt at that ratio on the new line.
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr double kHalfAngle = 0.2617993877991494;   // 15 degrees
constexpr double kStraight = 3.0543261909900763;    // 175 degrees
constexpr double kRightAngle = 1.5707963267948966;
constexpr double kEndTol = 0.0001;
constexpr double kMarkLength = 15.0;

// A segment packs its start into x, y and its end into z, w.
Pnt3 SegStart(const Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 SegEnd(const Pnt4& s) { return Pnt3(s.z, s.w, 0); }

// A zero vector comes back as zero instead of being divided by its length.
Pnt3 Unit(const Pnt3& v) {
    const double l = v.GetLength();
    return l > 0 ? v / l : Pnt3(0, 0, 0);
}

// A positive angle turns counter-clockwise in the pattern plane; z is dropped.
Pnt3 Rot(const Pnt3& v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return Pnt3(c * v.x - s * v.y, s * v.x + c * v.y, 0);
}

// The normal towards the piece's side for direction flag 1, the other one for any other flag.
Pnt3 SideNormal(const Pnt3& d, int direction) {
    // For a segment along (1, 0), flag 1 gives (0, 1), the left side, and any other flag gives (0,
    // -1). An undecided -1 therefore acts like 0, which is why the callers settle the directions
    // first.
    return direction == 1 ? Pnt3(-d.y, d.x, 0) : Pnt3(d.y, -d.x, 0);
}

struct Spot {
    Pnt3 P;         // the point at the ratio
    Pnt3 t;         // unit direction of the segment holding it
    int segment = -1;
};

// The point at ratio along the line. Zero-length segments hold nothing: they have no direction.
bool SpotOnLine(const CLineArray2D& line, double ratio, Spot& out) {
    // The ratio is turned into a length along the line. With segments of 10 and 30 and ratio 0.5
    // the target is 20: the first segment ends at 10, so the second one holds the point, 10 from
    // its start.
    double total = 0;
    for (const Pnt4& s : line.segments) total += (SegEnd(s) - SegStart(s)).GetLength();
    const double lambda = ratio * total;
    double before = 0;
    for (int i = 0; i < int(line.segments.size()); ++i) {
        const Pnt3 a = SegStart(line.segments[i]), b = SegEnd(line.segments[i]);
        const double len = (b - a).GetLength();
        // The tolerance lets a ratio of 1 reach the last segment despite rounding. At a joint of
        // two segments the earlier one wins. A line that is empty or has no length yields no spot.
        if (len > 0 && before + len + kEndTol >= lambda) {
            out.t = (b - a) / len;
            out.P = a + out.t * (lambda - before);
            out.segment = i;
            return true;
        }
        before += len;
    }
    return false;
}

// The first other line (in index order) whose first point, or else whose last point, lies at E;
// seg receives its segment at that end.
int LineMeetingAt(const cvector<CLineArray2D>& lines, int self, const Pnt3& E, Pnt4& seg) {
    for (int k = 0; k < int(lines.size()); ++k) {
        // The line itself is skipped, so a closed line does not find its own other end.
        if (k == self || lines[k].segments.empty()) continue;
        const cvector<Pnt4>& s = lines[k].segments;
        if ((SegStart(s.front()) - E).GetLength() < kEndTol) {
            seg = s.front();
            return k;
        }
        if ((SegEnd(s.back()) - E).GetLength() < kEndTol) {
            seg = s.back();
            return k;
        }
    }
    return -1;
}

}  // namespace

void CToyMesh::AddMarkInfo(const int faceIds[3], const Pnt3 weights[3], const Pnt3 points2D[3], int clineId,
                           int markId, int groupId, cvector<C3DLine>& lines, int type) {
    CNotch3D mark;
    for (int k = 0; k < 3; ++k) {
        mark.faces[k] = faceIds[k];
        mark.uvw[k] = weights[k];
        mark.bary[k] = weights[k];
        mark.pts2D[k] = points2D[k];
    }
    mark.clineId = clineId;
    mark.markId = markId;
    mark.groupId = groupId;
    mark.shape = type;
    mark.lines = lines;
    // No 2D line is attached yet: -1 matches no line index, so the move and delete updates pass
    // over the mark until id2D is set.
    mark.id2D = -1;
    mark.ratio = 0;
    auto weightsIn = [&](const Pnt3& p, int f) {
        // A face index outside the mesh yields zero weights instead of an access out of range.
        if (f < 0 || f >= GetFSize()) return Pnt3(0, 0, 0);
        double w0, w1, w2;
        Get3DBaryInfo(p, f, w0, w1, w2);
        return Pnt3(w0, w1, w2);
    };
    for (const C3DLine& l : lines) {
        cvector<int> faces;
        cvector<Pnt3> barys;
        // Each line gets two lists of equal length, one entry for each end point and one for each
        // point between. Four inner points take the faces cf[0], ifs[0], ifs[1] and cf[1]; a
        // single one takes cf[0].
        faces.push_back(l.cf[0]);
        barys.push_back(weightsIn(l.cpt[0], l.cf[0]));
        const int n = int(l.ipts.size());
        for (int i = 0; i < n; ++i) {
            // A face list shorter than the points leaves the point without a face.
            int f = i == 0 ? l.cf[0] : (i == n - 1 ? l.cf[1] : (i - 1 < int(l.ifs.size()) ? l.ifs[i - 1] : -1));
            faces.push_back(f);
            barys.push_back(weightsIn(l.ipts[i], f));
        }
        faces.push_back(l.cf[1]);
        barys.push_back(weightsIn(l.cpt[1], l.cf[1]));
        mark.lineFaceIds.push_back(faces);
        mark.lineBarys.push_back(barys);
    }
    m_Notch3D.push_back(mark);
}

bool CToyMesh::UpdateMarkOnMoveLine(int lineIdx) {
    if (lineIdx < 0 || lineIdx >= GetLineSize() || m_Notch3D.empty()) return false;
    // The side normals below read the direction flags, so undecided ones have to be settled before
    // any mark is placed.
    MakeDirOfLines();
    const CLineArray2D& line = m_LineArr[lineIdx];
    for (CNotch3D& mark : m_Notch3D) {
        if (mark.id2D != lineIdx) continue;
        Spot at;
        if (!SpotOnLine(line, mark.ratio, at)) continue;
        Pnt3 nu = SideNormal(at.t, line.direction);
        // Within one percent of an end the mark sits at a corner, where it should split the angle
        // between this line and the one it meets rather than stand square to this one.
        if (mark.ratio < 0.01 || mark.ratio > 0.99) {
            const Pnt4& hold = line.segments[at.segment];
            const Pnt3 E = mark.ratio <= 0.5 ? SegStart(hold) : SegEnd(hold);
            Pnt4 seg;
            const int k = LineMeetingAt(m_LineArr, lineIdx, E, seg);
            if (k >= 0 && m_LineArr[k].direction != -1) {
                const Pnt3 a = Unit(SegStart(seg) - SegEnd(seg));
                // The sum of two unit vectors points along their bisector, but it vanishes as they
                // become opposite, so from 175 degrees on the perpendicular is used.
                const Pnt3 c = ComputeAngleOf2Vectors(at.t, a) < kStraight ? Unit(at.t + a) : Pnt3(at.t.y, -at.t.x, 0);
                // The bisector may point to the wrong side and is turned to agree with the line's
                // own normal. With a bisector of (0.71, 0.71), a normal of (0, 1) keeps it, while
                // (0, -1) is 135 degrees away and reverses it.
                nu = ComputeAngleOf2Vectors(nu, c) >= kRightAngle ? c * -1.0 : c;
            }
        }
        // The tip stays on the line and two legs of length 15 open 30 degrees around the normal.
        // For a normal of (0, 1) they end about 3.88 to either side and 14.49 away from the line.
        mark.pts2D[0] = at.P;
        mark.pts2D[1] = at.P + Rot(nu, kHalfAngle) * kMarkLength;
        mark.pts2D[2] = at.P + Rot(nu, -kHalfAngle) * kMarkLength;
        for (int k = 0; k < 3; ++k) {
            if (mark.faces[k] < 0 || mark.faces[k] >= GetFSize()) continue;
            double w0, w1, w2;
            Get2DBaryInfo(mark.pts2D[k], mark.faces[k], w0, w1, w2);
            // The weights are taken anew in the faces the mark already refers to; the faces and
            // uvw stay as they were.
            mark.bary[k] = Pnt3(w0, w1, w2);
        }
    }
    return true;
}

bool CToyMesh::Update2DNotchOnMoveLine(int lineIdx, double /*length*/) {
    if (lineIdx < 0 || lineIdx >= GetLineSize() || m_Notch2D.empty()) return false;
    MakeDirOfLines();
    const CLineArray2D& line = m_LineArr[lineIdx];
    for (CNotch2D& notch : m_Notch2D) {
        if (notch.lineIndex != lineIdx) continue;
        Spot at;
        if (!SpotOnLine(line, notch.lineParam, at)) continue;
        Pnt3 nu = SideNormal(at.t, line.direction);
        if (notch.lineParam < 0.01 || notch.lineParam > 0.99) {
            const Pnt3 E = notch.lineParam <= 0.5 ? SegStart(line.segments.front()) : SegEnd(line.segments.back());
            Pnt4 seg;
            const int k = LineMeetingAt(m_LineArr, lineIdx, E, seg);
            // At a corner the notch takes the mean of both side normals: (0, 1) and (1, 0) give
            // (0.71, 0.71).
            if (k >= 0) nu = Unit(nu + SideNormal(Unit(SegEnd(seg) - SegStart(seg)), m_LineArr[k].direction));
        }
        const double s = notch.length;
        if (notch.shape == 1) {
            notch.pts[0] = at.P;
            notch.pts[1] = at.P + Rot(nu, kHalfAngle) * s;
            notch.pts[2] = at.P + Rot(nu, -kHalfAngle) * s;
        } else {
            // For the other shapes the tip stands off the line and the base lies centred on it,
            // with secondId 1 putting the tip on the opposite side. A length of 10 puts the tip 10
            // away and the base corners 6 to either side.
            if (notch.secondId == 1) nu = nu * -1.0;
            notch.pts[0] = at.P + nu * s;
            notch.pts[1] = at.P + Rot(nu, kRightAngle) * (0.6 * s);
            notch.pts[2] = at.P + Rot(nu, -kRightAngle) * (0.6 * s);
        }
    }
    return true;
}

bool CToyMesh::UpdateMarkOnDelLine(int lineIdx) {
    if (lineIdx < 0 || m_Notch3D.empty()) return false;
    for (int i = 0; i < int(m_Notch3D.size());) {
        if (m_Notch3D[i].id2D == lineIdx) {
            m_Notch3D.erase(m_Notch3D.begin() + i);
            continue;
        }
        if (m_Notch3D[i].id2D > lineIdx) --m_Notch3D[i].id2D;
        ++i;
    }
    return true;
}

}  // namespace qorb
