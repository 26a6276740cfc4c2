// Building a pattern piece from a flattened piece, its box, its motions and its barycentric mapping.
#include "core/pattern/CPattern.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

void CPattern::Clear() {
    m_SplineVarray.clear();
    m_LineArr.clear();
    m_Texts.clear();
    m_MarkPts.clear();
    m_Notch3D.clear();
    m_Arrows.clear();
    m_GLine2DPts.clear();
    m_SeamBoundSpls.clear();
    m_SeamLines2D.clear();
    m_SplBoundFlags.clear();
}

// The range test comes first, so an index below 0 or past the last spline gives false without
// touching the array.
bool CPattern::IsSeamBoundarySpl(int i) const {
    return i >= 0 && i < GetSplineSize() && m_SplineVarray[i].GetSplineGenerateMd() == 2;
}

bool CPattern::HasSeamBoundary() const {
    // Only splines that also have a line array count: with 5 splines and 3 line arrays, the first
    // 3 are looked at.
    int n = std::min<int>(int(m_LineArr.size()), GetSplineSize());
    for (int i = 0; i < n; ++i)
        if (m_SplineVarray[i].GetSplineGenerateMd() == 2) return true;
    return false;
}

// Chooses a reference triangle in the plane, m_LocPts, and then copies the mesh's 2D content. The
// barycentric tables are later computed against this triangle. A null mesh changes nothing.
void CPattern::GetPatternFromZMesh(const CToyMesh* mesh) {
    if (!mesh) return;
    m_MeshId = mesh->m_MeshId;
    int nf = mesh->GetFSize();
    if (nf > 0) {
        // The first face not on the boundary is taken; if all are boundary faces, face 0 stays
        // chosen.
        int f = 0;
        for (int i = 0; i < nf; ++i)
            if (!mesh->GetF(i).IsBoundary()) {
                f = i;
                break;
            }
        const ZFace& face = mesh->GetF(f);
        for (int k = 0; k < 3; ++k) {
            int v = face.p(k);
            // A vertex index out of range gives a default point instead of a read outside the
            // vertex array.
            m_LocPts[k] = (v >= 0 && v < mesh->GetVSize()) ? mesh->GetV(v).Co2d() : Pnt3();
        }
        m_LocFaceId = f;
    } else {
        // Without faces, the triangle is built from the first points of the splines.
        const cvector<CSpline>& spl = mesh->m_SplineVarray;
        if (spl.empty()) return;
        const CSpline& s0 = spl[0];
        int n0 = s0.size();
        // A spline 0 too short for a triangle leaves the missing corners at its last point (degenerate).
        auto at = [&](int i) { return n0 == 0 ? Pnt3() : s0.p(std::min(i, n0 - 1)); };
        m_LocPts[0] = at(0);
        m_LocPts[1] = at(1);
        if (n0 >= 3) {
            m_LocPts[2] = s0.p(2);
        } else if (spl.size() > 1 && spl[1].size() > 0) {
            const CSpline& s1 = spl[1];
            Pnt3 q = s1.p(0);
            // A third corner within 0.01 of either other one would make the triangle collapse, so
            // the next point of spline 1 is used where there is one.
            if ((q - m_LocPts[0]).GetLength() > 0.01 && (q - m_LocPts[1]).GetLength() > 0.01)
                m_LocPts[2] = q;
            else
                m_LocPts[2] = s1.size() > 1 ? s1.p(1) : q;
        } else {
            m_LocPts[2] = at(1);
        }
        // -1 records that the triangle does not come from a face.
        m_LocFaceId = -1;
    }
    m_SplineVarray = mesh->m_SplineVarray;
    m_LineArr = mesh->m_LineArr;
    // Copies of a text start without display lists of their own; the old texts free theirs.
    m_Texts.clear();
    for (const C2DText& t : mesh->m_Texts) m_Texts.push_back(C2DText(t));
    m_MarkPts = mesh->m_MarkPts;
    m_Notch3D = mesh->m_Notch3D;
    m_Notch2D = mesh->m_Notch2D;
    m_Arrows = mesh->m_Arrows;
    m_GLines2D = mesh->m_GLines2D;
    m_GLine2DPts = mesh->m_GLine2DPts;
    m_FeaLinePts = mesh->m_FeaLinePts;
    m_SeamBoundSpls = mesh->m_SeamBoundSpls;
    m_SeamLines2D = mesh->m_SeamLines2D;
    m_SplBoundFlags = mesh->m_SplBoundFlags;
    // A mesh without flags gets one per spline, all false, so the flags can be indexed like the
    // splines.
    if (m_SplBoundFlags.empty()) {
        m_SplBoundFlags.resize(m_SplineVarray.size());
        for (unsigned i = 0; i < m_SplBoundFlags.size(); ++i) m_SplBoundFlags[i] = false;
    }
    m_PencilColor = mesh->m_PencilColor;
    m_PencilLines = mesh->m_PencilLines;
    m_ButtonHoles = mesh->m_ButtonHoles;
    m_Wrinkles = mesh->m_Wrinkles;
}

// The box is cached and computed from the line arrays alone. Code that moves those lines must
// clear m_bBoxValid, or picking goes on with the old box.
void CPattern::CalBox() {
    if (m_bBoxValid) return;
    if (m_LineArr.empty()) {
        // The box shrinks to the origin, so IsPicked accepts only a point with x and y both 0.
        m_Box[0] = m_Box[1] = m_Box[2] = m_Box[3] = 0;
    } else {
        // The limits start inverted so that the first end point sets all four. If the line arrays
        // hold no segments, the box stays inverted and no point is picked.
        float b[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        auto take = [&](float x, float y) {
            b[0] = std::min(b[0], x);
            b[1] = std::min(b[1], y);
            b[2] = std::max(b[2], x);
            b[3] = std::max(b[3], y);
        };
        for (const CLineArray2D& l : m_LineArr)
            for (const Pnt4& s : l.segments) {
                take(float(s.x), float(s.y));
                take(float(s.z), float(s.w));
            }
        for (int i = 0; i < 4; ++i) m_Box[i] = b[i];
    }
    m_bBoxValid = true;
}

bool CPattern::IsPicked(const Pnt3& p) {
    CalBox();
    return p.x >= m_Box[0] && p.x <= m_Box[2] && p.y >= m_Box[1] && p.y <= m_Box[3];
}

namespace {

// The segments are handed over by reference, so f changes them in place.
template <class F>
void EachSeg(cvector<CLineArray2D>& lines, F f) {
    for (CLineArray2D& l : lines)
        for (Pnt4& s : l.segments) f(s);
}

template <class F>
void EachCtrl(cvector<CSpline>& s, F f) {
    for (CSpline& sp : s)
        for (Pnt3& p : sp.GetCtrlPointArr()) f(p);
}

}  // namespace

// The reference triangle moves along with the content, so the barycentric weights computed before
// remain right afterwards.
void CPattern::Translate(const Pnt3& d) {
    auto mv = [&](Pnt3& p) { p += d; };
    auto mvAll = [&](cvector<Pnt3>& v) {
        for (Pnt3& p : v) p += d;
    };
    // A segment packs two end points as (x, y) and (z, w). Moving (0, 0, 10, 0) by (2, 3) gives
    // (2, 3, 12, 3).
    auto mvSeg = [&](Pnt4& s) {
        s.x += d.x;
        s.y += d.y;
        s.z += d.x;
        s.w += d.y;
    };
    EachCtrl(m_SplineVarray, mv);
    EachSeg(m_LineArr, mvSeg);
    for (ExSpline& s : m_SeamBoundSpls) mvAll(s.GetCtrlPointArr());
    EachSeg(m_SeamLines2D, mvSeg);
    for (CFreehandLine& l : m_PencilLines) mvAll(l.pts2D);
    for (CNotch2D& n : m_Notch2D)
        for (Pnt3& p : n.pts) mv(p);
    for (CNotch3D& n : m_Notch3D)
        for (Pnt3& p : n.pts2D) mv(p);
    for (CMarkPoint& m : m_MarkPts) mv(m.basePt2D);
    for (CGline& a : m_Arrows) mvAll(a.seg2D);
    for (C3DLine& l : m_GLines2D) {
        mv(l.cpt[0]);
        mv(l.cpt[1]);
        mvAll(l.ipts);
    }
    // Moving the anchor is enough for a text, as its base line is given by an angle and not by a
    // second point.
    for (C2DText& t : m_Texts) mv(t.GetPos());
    for (Pnt3& p : m_LocPts) mv(p);
    mvAll(m_FeaLinePts.pts2D);
    for (_ButtonHole& b : m_ButtonHoles) mv(b.position);
    for (CWrinkle& w : m_Wrinkles) {
        mv(w.firstAnchor);
        mv(w.secondAnchor);
        mv(w.point3);
        mv(w.point4);
        mvAll(w.firstResults);
        mvAll(w.secondResults);
        mvAll(w.firstEnds);
        mvAll(w.secondEnds);
        EachCtrl(w.splines, mv);
    }
    m_bBoxValid = false;
}

// Positive angles turn counter-clockwise, and z is kept. Turning (2, 0) by pi/2 about (1, 0) gives
// (1, 1). Texts are not turned here; RotateMs does that, because a text must also turn its base
// line.
void CPattern::Rotate(double angle, const Pnt3& c) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    auto rot = [&](Pnt3& p) {
        double x = p.x - c.x, y = p.y - c.y;
        p.x = c.x + ca * x - sa * y;
        p.y = c.y + sa * x + ca * y;
    };
    auto rotAll = [&](cvector<Pnt3>& v) {
        for (Pnt3& p : v) rot(p);
    };
    auto rotSeg = [&](Pnt4& s) {
        // Both ends are copied to points so that the same rot serves segments, then written back.
        Pnt3 a(s.x, s.y, 0), b(s.z, s.w, 0);
        rot(a);
        rot(b);
        s.x = a.x;
        s.y = a.y;
        s.z = b.x;
        s.w = b.y;
    };
    EachCtrl(m_SplineVarray, rot);
    EachSeg(m_LineArr, rotSeg);
    for (CFreehandLine& l : m_PencilLines) rotAll(l.pts2D);
    for (CNotch2D& n : m_Notch2D)
        for (Pnt3& p : n.pts) rot(p);
    for (CNotch3D& n : m_Notch3D)
        for (Pnt3& p : n.pts2D) rot(p);
    for (CMarkPoint& m : m_MarkPts) rot(m.basePt2D);
    for (CGline& a : m_Arrows) rotAll(a.seg2D);
    for (C3DLine& l : m_GLines2D) {
        rot(l.cpt[0]);
        rot(l.cpt[1]);
        rotAll(l.ipts);
    }
    for (Pnt3& p : m_LocPts) rot(p);
    rotAll(m_FeaLinePts.pts2D);
    for (_ButtonHole& b : m_ButtonHoles) {
        rot(b.position);
        // The step is a direction and not a position, so it is turned without the centre. The
        // hole's angle is kept in degrees, hence the conversion below.
        double x = b.step.x, y = b.step.y;
        b.step.x = ca * x - sa * y;
        b.step.y = sa * x + ca * y;
        b.angle = float(b.angle + angle * 180.0 / M_PI);
    }
    for (CWrinkle& w : m_Wrinkles) {
        rot(w.firstAnchor);
        rot(w.secondAnchor);
        rot(w.point3);
        rot(w.point4);
        rotAll(w.firstEnds);
        rotAll(w.secondEnds);
    }
}

void CPattern::RotateMs(const Pnt3& from, const Pnt3& to, const Pnt3& centre) {
    Pnt3 a = from - centre, b = to - centre;
    double ang = ComputeAngleOf2Vectors(a, b);
    // Here * is the cross product of two points; a negative z means a clockwise turn.
    if ((a * b).z < 0) ang = -ang;
    Rotate(ang, centre);
    // Each text gets the same from, to and centre as the piece and works out the same signed
    // angle, so it stays in place on the turned piece.
    for (C2DText& t : m_Texts) t.Rotate(from, to, centre);
    m_bBoxValid = false;
}

// Each weight is the signed double area of the triangle P forms with the side opposite that
// corner, divided by the sum. For A = (0, 0), B = (4, 0), C = (0, 4) and P = (1, 1) the areas are
// 8, 4 and 4, giving 0.5, 0.25 and 0.25. A point outside gets at least one negative weight.
void CPattern::Get3DBaryInfo(const Pnt3& P, const Pnt3* t, double& u, double& v, double& w) const {
    const Pnt3 &A = t[0], &B = t[1], &C = t[2];
    // The normal follows the triangle's own winding, so a clockwise triangle still gives positive
    // weights inside.
    Pnt3 n = (B - A) * (C - A);
    double len = n.GetLength();
    n = len < 1e-11 ? Pnt3(1, 0, 0) : n / len;
    u = n.dotmultiple((P - B) * (P - C));
    v = n.dotmultiple((P - C) * (P - A));
    w = n.dotmultiple((P - A) * (P - B));
    double s = u + v + w;
    // A collapsed triangle would mean dividing by almost nothing; equal weights place the point at
    // the mean of the corners instead.
    if (s < 1e-6) {
        u = v = w = 1.0 / 3.0;
    } else {
        u /= s;
        v /= s;
        w /= s;
    }
}

namespace {

// The point list of each element of each table, as the tables and the re-placing walk it.
struct PatternPoints {
    CPattern& p;
    // Calls f(table, element, entry, point&) for every mapped point; for 2D segments it is handed a
    // temporary point and the caller writes x and y back.
    template <class F>
    void each(F f) {
        auto list = [&](int t, int e, cvector<Pnt3>& pts) {
            for (unsigned k = 0; k < pts.size(); ++k) f(t, e, int(k), pts[k]);
        };
        // The first argument is the index into m_BaryTables. Building and re-placing both go
        // through this one walk, so a point finds its own weights as long as the order of the
        // content does not change in between.
        for (unsigned i = 0; i < p.m_SplineVarray.size(); ++i) list(0, int(i), p.m_SplineVarray[i].GetCtrlPointArr());
        segs(1, p.m_LineArr, f);
        for (unsigned i = 0; i < p.m_Texts.size(); ++i) f(2, int(i), 0, p.m_Texts[i].GetPos());
        for (unsigned i = 0; i < p.m_MarkPts.size(); ++i) f(3, int(i), 0, p.m_MarkPts[i].basePt2D);
        for (unsigned i = 0; i < p.m_Notch3D.size(); ++i)
            for (int k = 0; k < 3; ++k) f(4, int(i), k, p.m_Notch3D[i].pts2D[k]);
        for (unsigned i = 0; i < p.m_Notch2D.size(); ++i)
            for (int k = 0; k < 3; ++k) f(5, int(i), k, p.m_Notch2D[i].pts[k]);
        for (unsigned i = 0; i < p.m_Arrows.size(); ++i) list(6, int(i), p.m_Arrows[i].seg2D);
        for (unsigned i = 0; i < p.m_GLines2D.size(); ++i) {
            f(7, int(i), 0, p.m_GLines2D[i].cpt[0]);
            f(7, int(i), 1, p.m_GLines2D[i].cpt[1]);
        }
        for (unsigned i = 0; i < p.m_PencilLines.size(); ++i) list(8, int(i), p.m_PencilLines[i].pts2D);
        for (unsigned i = 0; i < p.m_SeamBoundSpls.size(); ++i)
            list(9, int(i), p.m_SeamBoundSpls[i].GetCtrlPointArr());
        segs(10, p.m_SeamLines2D, f);
        list(11, 0, p.m_FeaLinePts.pts2D);
        // All button holes share element 0 and are told apart by the entry index, unlike the marks
        // and texts, which have one element each.
        for (unsigned i = 0; i < p.m_ButtonHoles.size(); ++i) f(12, 0, int(i), p.m_ButtonHoles[i].position);
        for (unsigned i = 0; i < p.m_Wrinkles.size(); ++i) {
            list(13, int(i), p.m_Wrinkles[i].firstEnds);
            list(14, int(i), p.m_Wrinkles[i].secondEnds);
        }
    }
    template <class F>
    static void segs(int t, cvector<CLineArray2D>& lines, F& f) {
        for (unsigned i = 0; i < lines.size(); ++i) {
            cvector<Pnt4>& s = lines[i].segments;
            for (unsigned k = 0; k < s.size(); ++k) {
                // Segment k owns entries 2k and 2k + 1, so segment 3 uses 6 and 7. The write-back
                // also runs while the tables are built, where f leaves the points unchanged.
                Pnt3 a(s[k].x, s[k].y, 0), b(s[k].z, s[k].w, 0);
                f(t, int(i), int(2 * k), a);
                f(t, int(i), int(2 * k + 1), b);
                s[k].x = a.x;
                s[k].y = a.y;
                s[k].z = b.x;
                s[k].w = b.y;
            }
        }
    }
};

}  // namespace

// Stores the weights of every walked point against the current m_LocPts. It must run before
// Calculate2DCoordinate, and again after content is added or reordered.
bool CPattern::Calculate2DBaryCoordinate() {
    for (auto& t : m_BaryTables) t.clear();
    // Tables 11 and 12 hold one entry list whatever the element count.
    m_BaryTables[11].resize(1);
    m_BaryTables[12].resize(1);
    PatternPoints{*this}.each([&](int t, int e, int k, Pnt3& p) {
        cvector<cvector<Pnt3>>& table = m_BaryTables[t];
        // The tables grow as the walk reaches new elements and entries, so no sizes need to be
        // known beforehand.
        if (table.size() <= unsigned(e)) table.resize(e + 1);
        cvector<Pnt3>& entry = table[e];
        if (entry.size() <= unsigned(k)) entry.resize(k + 1);
        Get3DBaryInfo(p, m_LocPts, entry[k].x, entry[k].y, entry[k].z);
    });
    // Elements without points still own an (empty) entry list.
    auto size = [&](int t, std::size_t n) {
        if (m_BaryTables[t].size() < n) m_BaryTables[t].resize(unsigned(n));
    };
    size(0, m_SplineVarray.size());
    size(1, m_LineArr.size());
    size(6, m_Arrows.size());
    size(8, m_PencilLines.size());
    size(9, m_SeamBoundSpls.size());
    size(10, m_SeamLines2D.size());
    size(13, m_Wrinkles.size());
    size(14, m_Wrinkles.size());
    return true;
}

// Puts each point back from its stored weights and the present m_LocPts. If the triangle has been
// changed since the tables were built, the content follows it: weights 0.5, 0.25, 0.25 on (10, 0),
// (14, 0), (10, 4) give (11, 1). The walk does not visit m_LocPts, so the corners stay fixed
// meanwhile.
void CPattern::Calculate2DCoordinate() {
    // Points without a table entry (added since the tables were built) stay where they are.
    PatternPoints{*this}.each([&](int t, int e, int k, Pnt3& p) {
        const cvector<cvector<Pnt3>>& table = m_BaryTables[t];
        if (unsigned(e) >= table.size() || unsigned(k) >= table[e].size()) return;
        const Pnt3& b = table[e][k];
        const Pnt3 q = b.x * m_LocPts[0] + b.y * m_LocPts[1] + b.z * m_LocPts[2];
        // A triangle too large for its weights (they overflow) leaves the point where it is: a point
        // that is not finite could not be written and read back.
        if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) p = q;
    });
    // The line arrays may have moved, so the next CalBox has to measure them again.
    m_bBoxValid = false;
}

}  // namespace qorb
