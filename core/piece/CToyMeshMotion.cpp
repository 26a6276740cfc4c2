// Rigid motions of a flattened piece in its pattern plane, its centre, box and largest extent, and
// the corner angles of its faces recomputed from the pattern.
#include <cfloat>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// A turn about the z axis through a centre; z stays.
struct Turn {
    // The angle is in radians and positive turns go counterclockwise. Sine and cosine are computed
    // once for all points. A quarter turn about (1, 0) takes (2, 0) to (1, 1).
    Turn(double angle, const Pnt3& centre) : c(std::cos(angle)), s(std::sin(angle)), o(centre) {}
    void operator()(Pnt3& p) const {
        // Both offsets are taken before p is written; otherwise the new y would be computed from
        // the turned x.
        const double x = p.x - o.x, y = p.y - o.y;
        p.x = o.x + c * x - s * y;
        p.y = o.y + s * x + c * y;
    }
    // A direction: no centre.
    Pnt3 Direction(const Pnt3& d) const { return Pnt3(c * d.x - s * d.y, s * d.x + c * d.y, d.z); }
    void Segment(Pnt4& seg) const {
        Pnt3 a(seg.x, seg.y, 0), b(seg.z, seg.w, 0);
        (*this)(a);
        (*this)(b);
        seg = Pnt4(a.x, a.y, b.x, b.y);
    }
    double c, s;
    Pnt3 o;
};

template <class F>
void EachCtrlPt(CSpline& spl, const F& f) {
    // Points are changed in place through the array reference. Turns and shifts keep a curve's
    // lengths, but Scale2D and MirrorX hand the array back through SetCtrlPointArr afterwards.
    for (Pnt3& p : spl.GetCtrlPointArr()) f(p);
}

template <class F>
void EachPoint(cvector<Pnt3>& pts, const F& f) {
    for (Pnt3& p : pts) f(p);
}

// The points of a dart or pleat that move with the pattern (point 0 stays; the second ends and
// results go index by index with the first ones).
template <class F>
void EachWrinklePoint(CWrinkle& w, const F& f) {
    f(w.firstAnchor);
    f(w.secondAnchor);
    f(w.point3);
    f(w.point4);
    for (unsigned i = 0; i < w.firstEnds.size(); ++i) {
        f(w.firstEnds[i]);
        if (i < w.secondEnds.size()) f(w.secondEnds[i]);
    }
    for (unsigned i = 0; i < w.firstResults.size(); ++i) {
        f(w.firstResults[i]);
        if (i < w.secondResults.size()) f(w.secondResults[i]);
    }
    for (CSpline& s : w.splines) EachCtrlPt(s, f);
}

}  // namespace

// Each layer of the pattern is turned by the same angle about the same centre, partly through
// helpers that build their own Turn from the two values. A layer left out would drift away from
// the rest.
void CToyMesh::Rotate(double angle, Pnt3 centre) {
    const Turn turn(angle, centre);
    for (ZVert& v : m_vertices) turn(v.Co2d());
    MarkGeometryChanged();
    for (CSpline& spl : m_SplineVarray) {
        EachCtrlPt(spl, turn);
        const unsigned mode = spl.GetMode();
        // Tangents are directions, so they turn without the centre and are brought back to unit
        // length.
        if ((mode == 1 || mode == 4) && spl.size() > 2 && spl.GetTangentCount() > 0)
            for (int i = 0; i < spl.GetTangentCount(); ++i)
                spl.SetTangentOfCtrlPnt(i, turn.Direction(spl.GetTangentOfCtrlPnt(i)).Normalize());
    }
    for (ExSpline& spl : m_SeamBoundSpls) EachCtrlPt(spl, turn);
    for (CFreehandLine& pl : m_PencilLines) EachPoint(pl.pts2D, turn);
    RotateLines(angle, centre);
    RotateMark(angle, centre);
    Rotate2DNotch(angle, centre);
    for (CGline& g : m_Arrows) EachPoint(g.seg2D, turn);
    for (C3DLine& l : m_GLines2D) {
        turn(l.cpt[0]);
        turn(l.cpt[1]);
        EachPoint(l.ipts, turn);
    }
    EachPoint(m_GLine2DPts, turn);
    for (CMarkPoint& m : m_MarkPts) turn(m.basePt2D);
    for (_ButtonHole& b : m_ButtonHoles) {
        turn(b.position);
        // The buttonhole angle is kept in degrees while the turn is in radians: a turn of pi/2
        // adds 90.
        b.angle = float(b.angle + angle * 180.0 / M_PI);
    }
    for (CWrinkle& w : m_Wrinkles) EachWrinklePoint(w, turn);
}

// The centre is worked out before anything moves and is passed on as a value, so it stays fixed
// during the turn.
void CToyMesh::Rotate(double angle) { Rotate(angle, GetCenterPt()); }

// Turns the piece so that the direction from the centre to "from" ends up pointing to "to"; the
// distances do not matter.
void CToyMesh::RotateMs(Pnt3 from, Pnt3 to, Pnt3 centre) {
    const Pnt3 u = from - centre, v = to - centre;
    double angle = ComputeAngleOf2Vectors(u, v);
    // The angle between two vectors has no sign, so the cross product supplies it. About the
    // origin, from (1, 0) to (0, -1) gives -1, hence a clockwise quarter turn.
    if (u.x * v.y - u.y * v.x < 0) angle = -angle;
    Rotate(angle, centre);
    for (C2DText& t : m_Texts) t.Rotate(from, to, centre);  // texts turn only here, not in Rotate
}

void CToyMesh::RotateMs(Pnt3 from, Pnt3 to) { RotateMs(from, to, GetCenterPt()); }

void CToyMesh::Translate(Pnt3 offset) {
    auto move = [&](Pnt3& p) { p += offset; };
    for (ZVert& v : m_vertices) move(v.Co2d());
    MarkGeometryChanged();
    for (CSpline& spl : m_SplineVarray) EachCtrlPt(spl, move);
    for (ExSpline& spl : m_SeamBoundSpls) EachCtrlPt(spl, move);
    for (CFreehandLine& pl : m_PencilLines) EachPoint(pl.pts2D, move);
    TransLines(offset);
    TransMark(offset);
    // TransMark has moved the pattern points of m_Notch3D; the notches in m_Notch2D are a separate
    // list and are moved here.
    for (CNotch2D& n : m_Notch2D)
        for (Pnt3& p : n.pts) move(p);
    for (CGline& g : m_Arrows) EachPoint(g.seg2D, move);
    for (C3DLine& l : m_GLines2D) {
        move(l.cpt[0]);
        move(l.cpt[1]);
        EachPoint(l.ipts, move);
    }
    EachPoint(m_GLine2DPts, move);
    for (CMarkPoint& m : m_MarkPts) move(m.basePt2D);
    for (_ButtonHole& b : m_ButtonHoles) move(b.position);
    for (CWrinkle& w : m_Wrinkles) EachWrinklePoint(w, move);
    for (C2DText& t : m_Texts) t.Translate(offset);
}

// Reflects in the vertical line x = X: with X = 5, x = 3 becomes 7, and a second call brings it
// back. Without withSplines both spline lists stay where they are, while the segments and the
// other layers are mirrored regardless.
void CToyMesh::MirrorX(double X, bool withSplines) {
    auto mirror = [X](Pnt3& p) { p.x = 2 * X - p.x; };
    for (ZVert& v : m_vertices) mirror(v.Co2d());
    MarkGeometryChanged();
    if (withSplines) {
        for (CSpline& spl : m_SplineVarray) {
            EachCtrlPt(spl, mirror);
            for (int i = 0; i < spl.GetTangentCount(); ++i) {
                Pnt3 t = spl.GetTangentOfCtrlPnt(i);
                // A tangent has no position, so only its sign turns over and X plays no part.
                t.x = -t.x;
                spl.SetTangentOfCtrlPnt(i, t);
            }
            spl.SetCtrlPointArr(spl.GetCtrlPointArr());  // the curve's cached lengths go
        }
        for (ExSpline& spl : m_SeamBoundSpls) EachCtrlPt(spl, mirror);
    }
    auto mirrorLine = [&](CLineArray2D& line) {
        // Each end is mirrored in its own place, so a start stays a start; a closed outline
        // therefore runs the other way round afterwards.
        for (Pnt4& seg : line.segments) seg = Pnt4(2 * X - seg.x, seg.y, 2 * X - seg.z, seg.w);
        EachPoint(line.divPoints, mirror);
    };
    for (CLineArray2D& line : m_LineArr) mirrorLine(line);
    for (CLineArray2D& line : m_SeamLines2D) mirrorLine(line);
    for (CFreehandLine& pl : m_PencilLines) EachPoint(pl.pts2D, mirror);
    for (CNotch3D& n : m_Notch3D)
        for (Pnt3& p : n.pts2D) mirror(p);
    for (CNotch2D& n : m_Notch2D)
        for (Pnt3& p : n.pts) mirror(p);
    EachPoint(m_FeaLinePts.pts2D, mirror);
    for (CGline& g : m_Arrows) EachPoint(g.seg2D, mirror);
    for (C3DLine& l : m_GLines2D) {
        mirror(l.cpt[0]);
        mirror(l.cpt[1]);
        EachPoint(l.ipts, mirror);
    }
    EachPoint(m_GLine2DPts, mirror);
    for (CMarkPoint& m : m_MarkPts) mirror(m.basePt2D);
    for (_ButtonHole& b : m_ButtonHoles) {
        mirror(b.position);
        // The step is the spacing of the row: only its direction turns over.
        b.step.x = -b.step.x;
        // In degrees, a direction of 30 becomes 150 when left and right change places.
        b.angle = float(180.0 - b.angle);
    }
    for (CWrinkle& w : m_Wrinkles) EachWrinklePoint(w, mirror);
    // A label keeps its reading direction: its base line's far end, mirrored, is its new anchor, and
    // the line runs on mirrored.
    for (C2DText& t : m_Texts) {
        // The far end has to be read before the position and angle change. With X = 5 and a level
        // base line from x = 1 to x = 4, the new anchor is 6 and the line runs on to 9, covering
        // the mirrored stretch.
        Pnt3 p = t.BaseLineEnd();
        p.x = 2 * X - p.x;
        t.SetPos(p);
        t.SetAngle(-t.GetAngle());
    }
}

// Scales about the origin, not about the centre of the piece, so the piece moves as well as grows:
// with f = 2, (3, 4) goes to (6, 8). z is left alone.
void CToyMesh::Scale2D(double f) {
    auto scale = [f](Pnt3& p) {
        p.x *= f;
        p.y *= f;
    };
    for (ZVert& v : m_vertices) scale(v.Co2d());
    for (CSpline& spl : m_SplineVarray) {
        EachCtrlPt(spl, scale);
        spl.SetCtrlPointArr(spl.GetCtrlPointArr());  // the curve's cached lengths go
    }
    for (ExSpline& spl : m_SeamBoundSpls) EachCtrlPt(spl, scale);
    for (CFreehandLine& pl : m_PencilLines) EachPoint(pl.pts2D, scale);
    for (cvector<CLineArray2D>* lines : {&m_LineArr.Write(), &m_SeamLines2D})
        for (CLineArray2D& line : *lines) {
            for (Pnt4& seg : line.segments) seg = Pnt4(seg.x * f, seg.y * f, seg.z * f, seg.w * f);
            EachPoint(line.divPoints, scale);
        }
    for (CNotch3D& n : m_Notch3D)
        for (Pnt3& p : n.pts2D) scale(p);
    for (CNotch2D& n : m_Notch2D)
        for (Pnt3& p : n.pts) scale(p);
    for (CGline& g : m_Arrows) EachPoint(g.seg2D, scale);
    for (C3DLine& l : m_GLines2D) {
        scale(l.cpt[0]);
        scale(l.cpt[1]);
        EachPoint(l.ipts, scale);
    }
    EachPoint(m_GLine2DPts, scale);
    for (CMarkPoint& m : m_MarkPts) scale(m.basePt2D);
    for (_ButtonHole& b : m_ButtonHoles) {
        scale(b.position);
        // Unlike in a shift, the step and the hole measures change here, because they are
        // distances; the angle does not.
        scale(b.step);
        b.holeLength = float(b.holeLength * f);
        b.holeOffset = float(b.holeOffset * f);
        b.holeWidth = float(b.holeWidth * f);
    }
    for (CWrinkle& w : m_Wrinkles) EachWrinklePoint(w, scale);
    // For a label only the anchor is scaled.
    for (C2DText& t : m_Texts) scale(t.GetPos());
    EachPoint(m_LoopPts, scale);
    MarkGeometryChanged();
}

void CToyMesh::RotateLines(double angle, Pnt3 centre) {
    const Turn turn(angle, centre);
    for (CLineArray2D& line : m_LineArr) {
        for (Pnt4& seg : line.segments) turn.Segment(seg);
        EachPoint(line.divPoints, turn);
    }
}

void CToyMesh::RotateMark(double angle, Pnt3 centre) {
    const Turn turn(angle, centre);
    for (CNotch3D& n : m_Notch3D)
        for (Pnt3& p : n.pts2D) turn(p);
}

void CToyMesh::Rotate2DNotch(double angle, Pnt3 centre) {
    const Turn turn(angle, centre);
    for (CNotch2D& n : m_Notch2D)
        for (Pnt3& p : n.pts) turn(p);
}

// Segments have no z, and the division points follow them in taking only x and y of the offset.
void CToyMesh::TransLines(Pnt3 offset) {
    for (CLineArray2D& line : m_LineArr) {
        for (Pnt4& seg : line.segments)
            seg = Pnt4(seg.x + offset.x, seg.y + offset.y, seg.z + offset.x, seg.w + offset.y);
        for (Pnt3& p : line.divPoints) {
            p.x += offset.x;
            p.y += offset.y;
        }
    }
}

void CToyMesh::TransMark(Pnt3 offset) {
    for (CNotch3D& n : m_Notch3D)
        for (Pnt3& p : n.pts2D) p += offset;
}

// Turns fewer layers than Rotate and takes its arguments in the opposite order. A line is turned
// only together with the spline of the same index.
void CToyMesh::AdjustDirection(Pnt3 centre, double angle) {
    const Turn turn(angle, centre);
    for (ZVert& v : m_vertices) turn(v.Co2d());
    MarkGeometryChanged();
    for (int i = 0; i < GetSplineSize(); ++i) {
        EachCtrlPt(m_SplineVarray[i], turn);
        if (i < GetLineSize())
            for (Pnt4& seg : m_LineArr[i].segments) turn.Segment(seg);
    }
    EachPoint(m_GLine2DPts, turn);
    for (CFreehandLine& pl : m_PencilLines) EachPoint(pl.pts2D, turn);
    Initialize2DNormal();
    RotateMark(angle, centre);
}

// Gives the signed angle from p1 to p2 as seen from the mean of the vertices: on the model in mode
// 1, otherwise in the pattern. With the mean at the origin, (2, 0) to (0, 3) gives +pi/2, and the
// reverse -pi/2.
double CToyMesh::ComputerRotateAngle(Pnt3 p1, Pnt3 p2, int mode, Pnt3 normal) {
    Pnt3 m;
    for (const ZVert& v : m_vertices) m += mode == 1 ? v.Co3d() : v.Co2d();
    if (GetVSize() > 0) m /= GetVSize();
    // On the model both points are first brought into the plane through the mean, so that the
    // angle is measured about the normal.
    if (mode == 1) {
        p1 = GetMappedPtOnPlane(p1, m, normal);
        p2 = GetMappedPtOnPlane(p2, m, normal);
    }
    // A point closer than 0.0001 to the mean has no usable direction; the x axis stands in so that
    // the angle stays defined.
    auto unit = [](const Pnt3& a) { return a.GetLength() < 0.0001 ? Pnt3(1, 0, 0) : a.Normalize(); };
    const Pnt3 u = unit(p1 - m), v = unit(p2 - m);
    double theta = ComputeAngleOf2Vectors(u, v);
    const Pnt3 w = u * v;
    // The cross product of the two directions points along the turning axis; if it runs against
    // the normal, or against z in the pattern, the turn is clockwise.
    if (mode == 1 ? w.x * normal.x + w.y * normal.y + w.z * normal.z < 0 : w.z < 0) theta = -theta;
    return theta;
}

// A piece not yet meshed falls back on the mean of its spline control points, which need not lie
// on the curves; with neither, the origin is returned.
Pnt3 CToyMesh::GetCenterPt() {
    if (GetVSize() > 0) return GetCenterUsingBoundPts();
    Pnt3 sum;
    int count = 0;
    for (const CSpline& spl : m_SplineVarray)
        for (const Pnt3& p : spl.GetCtrlPointArr()) {
            sum += p;
            ++count;
        }
    return count > 0 ? sum / count : Pnt3(0, 0, 0);
}

// This is a mean over outline vertices, not the centre of the area or of the box: a densely
// divided side pulls it closer.
Pnt3 CToyMesh::GetCenterUsingBoundPts() {
    if (GetVSize() == 0) return Pnt3(0, 0, 0);
    // The boundary flags are set up on demand, which is why asking for the centre can change the
    // piece.
    if (!IsBoundaryFlagSet()) SetBoundaryFlag(0, 0, 0);
    Pnt3 outline, all;
    int count = 0;
    for (const ZVert& v : m_vertices) {
        all += v.Co2d();
        if (!v.IsOnBoundary()) continue;
        outline += v.Co2d();
        ++count;
    }
    // A piece without outline (a closed one) turns about the mean of all its vertices.
    return count > 0 ? outline / count : all / GetVSize();
}

// Returns (min x, min y, max x, max y), which is not the order GetRect uses. If nothing widens the
// box and it was not zeroed, it comes back inverted, with minimum above maximum.
Pnt4 CToyMesh::ComputeBoundingBox2D(bool useVertices, bool useLines) const {
    const double big = FLT_MAX;
    double minX = big, minY = big, maxX = -big, maxY = -big;
    auto widen = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    if (useVertices) {
        // Without vertices the box starts as the single point (0, 0), so the inverted limits do
        // not reach the caller.
        if (GetVSize() == 0) minX = minY = maxX = maxY = 0;
        for (const ZVert& v : m_vertices) widen(v.Co2d().x, v.Co2d().y);
    }
    if (useLines)
        for (const CLineArray2D& line : m_LineArr)
            for (const Pnt4& seg : line.segments) {
                widen(seg.x, seg.y);
                widen(seg.z, seg.w);
            }
    return Pnt4(minX, minY, maxX, maxY);
}

void CToyMesh::Cal2DMaxWidth() {
    const Pnt4 r = GetRect();  // (min x, max y, max x, min y)
    // The larger of width and height: x from 2 to 7 and y from 1 to 9 give 8.
    m_MaxWidth2d = std::max(std::fabs(r.z - r.x), std::fabs(r.y - r.w));
}

namespace {

// Corner angles of face f from the pattern, tiny corners raised to 0.001 with the sum kept.
void PatternAngles(ZBaseMesh& mesh, int f) {
    ZFace& face = mesh.GetF(f);
    const Pnt3 a = mesh.GetV(face.p(0)).Co2d(), b = mesh.GetV(face.p(1)).Co2d(), c = mesh.GetV(face.p(2)).Co2d();
    face.Angle(0) = ComputeAngleOf2Vectors(b - a, c - a);
    face.Angle(1) = ComputeAngleOf2Vectors(a - b, c - b);
    face.Angle(2) = ComputeAngleOf2Vectors(a - c, b - c);
    for (int j = 0; j < 3; ++j) {
        // Angles 0, 1 and 2.1416 become 0.001, 1 and 2.1406: what the tiny corner gains is taken
        // from the larger of the other two. The gain is computed before the corner is overwritten.
        if (!(std::fabs(face.Angle(j)) < 0.0001)) continue;
        const double added = 0.001 - face.Angle(j);
        face.Angle(j) = 0.001;
        const int k1 = (j + 1) % 3, k2 = (j + 2) % 3;
        face.Angle(face.Angle(k2) > face.Angle(k1) ? k2 : k1) -= added;
    }
}

bool FaceCornersValid(const ZBaseMesh& mesh, int f) {
    // PatternAngles reads the vertices unchecked, so its callers ask this first.
    for (int k = 0; k < 3; ++k)
        if (mesh.GetF(f).p(k) < 0 || mesh.GetF(f).p(k) >= mesh.GetVSize()) return false;
    return true;
}

}  // namespace

void CToyMesh::ResetAngle() {
    // This runs first, so a face with an invalid corner keeps what it set.
    InitializeAllFaceAngles();
    for (int f = 0; f < GetFSize(); ++f)
        if (FaceCornersValid(*this, f)) PatternAngles(*this, f);
    m_bAngleReset = true;
}

// Refreshes only the listed faces: the general initialisation is not repeated and m_bAngleReset is
// left as it was. Numbers out of range are skipped.
void CToyMesh::ResetAngle(const cvector<int>& faces) {
    for (int f : faces)
        if (f >= 0 && f < GetFSize() && FaceCornersValid(*this, f)) PatternAngles(*this, f);
}

}  // namespace qorb
