#pragma once
// The one curve of the system: a spline through its control points.
//
// Mode 0 is a chain of straight segments; mode 1 an open and mode 4 a closed cubic Hermite curve
// (the closed one has the segment from the last control point back to the first). Each control point
// has a tangent, a unit direction with an incoming and an outgoing magnitude; until set it is the
// cardinal (Catmull-Rom) tangent (P[i+1] - P[i-1]) / 2, one-sided at the ends of an open curve and
// wrapped for a closed one. GetPoint(i, t, tension) scales both tangents of segment i by
// (1 - tension): tension 1 gives the straight chord.
//
// GetLength(k) is the arc length from the first control point to control point k, by adaptive
// Gauss-Legendre quadrature per segment (to a tolerance no finer than the round-off of the curve's
// coordinates, within a bounded number of evaluations), cached until the curve changes (the cache compares the curve
// it was made from, so changes through references are seen too); GetPointByLength inverts it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "qorb/ObjectBase.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CSpline : public CGeoEntity {
public:
    CSpline() = default;
    CSpline(const CSpline&) = default;
    CSpline& operator=(const CSpline&) = default;
    ~CSpline() override = default;

    std::uint32_t ClassID() const override { return kClassIdSpline; }
    CGeoEntity* CreateMe() const override { return new CSpline; }
    // From another spline: everything; from any other entity: the entity part only.
    CGeoEntity& operator=(const CGeoEntity& o) override;

    // ---- control points ----
    cvector<Pnt3>& GetCtrlPointArr() { return m_CtrlPts; }
    const cvector<Pnt3>& GetCtrlPointArr() const { return m_CtrlPts; }
    void SetCtrlPointArr(const cvector<Pnt3>& pts) { m_CtrlPts = pts; }
    int size() const { return int(m_CtrlPts.size()); }
    int GetCtrlPtCount() const { return size(); }
    Pnt3& p(int i) { return m_CtrlPts[i]; }
    const Pnt3& p(int i) const { return m_CtrlPts[i]; }
    Pnt3& GetCtrlPt(int i) { return m_CtrlPts[i]; }
    const Pnt3& GetCtrlPt(int i) const { return m_CtrlPts[i]; }
    Pnt3& pBack() { return m_CtrlPts.back(); }
    const Pnt3& pBack() const { return m_CtrlPts.back(); }
    void resize(unsigned n) { m_CtrlPts.resize(n); }

    // The edits refuse (ignore) a point, direction or magnitude that is not finite: the curve would
    // have no length.
    void AddCtrlPt(const Pnt3& pt) {
        if (IsFinite(pt)) m_CtrlPts.push_back(pt);
    }
    // The point becomes control point i + 1.
    void InsertCtrlPt(int i, const Pnt3& pt);
    void SetCtrlPt(int i, const Pnt3& pt) {
        if (IsFinite(pt)) m_CtrlPts[i] = pt;
    }
    static bool IsFinite(const Pnt3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
    // Removes control point i and its tangent.
    void DelCtrlPt(int i);
    // Removes every control point and tangent.
    void ClearCtrlPt();

    void ChangeMode(unsigned long mode) { m_nMode = unsigned(mode); }
    unsigned GetMode() const { return m_nMode; }
    bool IsClosed() const { return m_nMode == 4; }
    int GetSplineGenerateMd() const { return m_nGenerateMd; }
    void SetSplineGenerateMd(int md) { m_nGenerateMd = md; }

    // ---- tangents ----
    int GetTangentCount() const { return int(m_Tangents.size()); }
    // The unit direction of control point i's tangent (the cardinal one when not set; zero when the
    // neighbours coincide).
    Pnt3 GetTangentOfCtrlPnt(int i) const;
    // Sets the direction (normalised) and keeps the magnitudes; tangents up to i that were not set
    // take their cardinal values first.
    void SetTangentOfCtrlPnt(int i, const Pnt3& dir);
    // side 0: the incoming magnitude, 1: the outgoing one.
    double GetMagnitudeOfTangent(int i, int side) const;
    // The tangent of the next control point without one.
    void AddTangent(const Pnt3& dir, double magIn, double magOut);
    void ClearTangent();

    // ---- curve ----
    // Open: count - 1 segments; closed: count (with two points or more).
    int GetSegmentCount() const;
    // Segment i at t in [0, 1]: t = 0 gives control point i, t = 1 the next one.
    Pnt3 GetPoint(int i, double t, double tension = 0) const;
    // Arc length up to control point k; k is clamped to [0, GetSegmentCount()].
    double GetLength(int k) const;
    double GetTotalLength() const { return GetLength(GetSegmentCount()); }
    // The point at arc length s from the start; s is clamped to [0, total length].
    Pnt3 GetPointByLength(double s) const;

    // Turns the control points and tangents counter-clockwise about the z axis through centre.
    void RotateZ(const Pnt3& centre, double angle);

    // ---- records ----
    // Older form: the values with no separators in binary mode, blanks between them in text mode.
    bool Save(CStreamBaseO& out) const;
    bool Load(CStreamBaseI& in);
    // Design-file form: tagged groups ("SMOD ", "SGEN ", "SLID ", "SSEA ", "SCPT ", "STAN ",
    // "SNAM "), each tag and value followed by its separator, ended by "SEND" and "\n".
    bool SaveV100(CStreamBaseO& out) const;
    // withSeparators: the stream is binary and the reader consumes the separators itself. False on
    // an unknown tag, a stream that ends before "SEND" or a value of a point or tangent that is not
    // finite; the spline is unchanged then. Load fails on such a value too.
    bool LoadWY(CStreamBaseI& in, float version, CString fileName, bool withSeparators);
    bool LoadV100(CStreamBaseI& in, float version, CString fileName) { return LoadWY(in, version, fileName, false); }
    bool LoadKQ(CStreamBaseI& in, bool separated) { return LoadWY(in, 0.0f, CString(), separated); }

    // Seam allowance of a boundary line: a negative start width means none.
    double m_dStartSeamWidth = 0;
    double m_dEndSeamWidth = 0;
    int m_nStartCornerType = 0;
    int m_nEndCornerType = 0;
    int m_LoopId = 0;

private:
    Pnt3 Cardinal(int i) const;
    Pnt3 TangentOut(int i) const;
    Pnt3 TangentIn(int i) const;
    Pnt3 Derivative(int i, double t) const;
    bool AllFinite() const;
    double SegmentLength(int i, double t0, double t1) const;
    const std::vector<double>& Lengths() const;

    bool m_bFlag = false;  // fields of the original layout that no member interprets
    int m_nGenerateMd = 0;
    int m_nSpare1 = 0;
    int m_nSpare2 = 0;
    cvector<Pnt3> m_Tangents;  // unit directions
    cvector<double> m_MagIn;
    cvector<double> m_MagOut;
    cvector<Pnt3> m_CtrlPts;
    unsigned m_nMode = 1;

    // Cumulative lengths and the curve they were computed from.
    struct LengthCache {
        std::vector<Pnt3> pts, tangents;
        std::vector<double> magIn, magOut, cumulative;
        std::vector<double> within;  // per segment, the length up to t = k / kSteps, k = 0 .. kSteps
        unsigned mode = ~0u;
        bool valid = false;
    };
    static constexpr int kSteps = 16;
    mutable LengthCache m_Cache;
};

// Collects the vertices of a polyline and turns them into a spline.
class TLine {
public:
    void Add(const Pnt3& p) { m_Pts.push_back(p); }
    int GetSize() const { return int(m_Pts.size()); }
    const Pnt3& GetPoint(int i) const { return m_Pts[i]; }
    void Clear() { m_Pts.clear(); }
    // The spline's control points become exactly the vertices, in order; its tangents are cleared
    // and its mode is left to the caller.
    void ChangeToSpline(CSpline& out) const;

private:
    cvector<Pnt3> m_Pts;
};

} // namespace qorb
