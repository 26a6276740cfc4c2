// The surface spline record: construction, copying, accessors and lengths; the split-spline record.
#include "core/lines/C3DSpline.h"

namespace qorb {

// Builds, copies and measures a curve whose control points sit on mesh faces. The base spline
// holds the points, while m_CtrlFaces and m_CtrlMarks run parallel to them, so a point dropped
// from one has to go from the others too. Constructors clear the record, take over the curve and
// then attach faces, ids and layer. The length functions walk m_Clines, the cut lines laid end to
// end, and turn an arc length along the whole chain into a line and a length within it; they say
// nothing about the base curve.
C3DSpline::C3DSpline() { Clear(); }

C3DSpline::C3DSpline(const cvector<Pnt3>& pts, const cvector<int>& faces, int layer, bool close) {
    Clear();
    Generate3DSpline(pts, close);
    m_CtrlFaces = faces;
    // Generate3DSpline drops the repeated end point when it closes the curve, so its face goes as
    // well: five points and five faces become four and four.
    if (IsClosed() && !m_CtrlFaces.empty()) m_CtrlFaces.pop_back();
    m_ClineIds.clear();
    m_nLayer = layer;
}

C3DSpline::C3DSpline(const CSpline& spl, const cvector<int>& clineIds, const cvector<int>& faces, int layer) {
    Clear();
    CSpline::operator=(spl);
    m_ClineIds = clineIds;
    m_CtrlFaces = faces;
    m_nLayer = layer;
    m_CtrlMarks.clear();
    m_CtrlMarks.resize(unsigned(GetCtrlPtCount()), -1);
}

C3DSpline::C3DSpline(const CSpline& spl, const cvector<int>& faces, int layer)
    : C3DSpline(spl, cvector<int>(), faces, layer) {}

C3DSpline::C3DSpline(const C3DSpline& o) : CSpline(o) {
    // The fields not copied keep their cleared values (the member defaults).
    m_Clines = o.m_Clines;
    m_CtrlFaces = o.m_CtrlFaces;
    m_ClineIds = o.m_ClineIds;
    m_nLayer = o.m_nLayer;
    m_nId = o.m_nId;
    m_dLength = o.m_dLength;
    m_nPickedCtrlPt = o.m_nPickedCtrlPt;
    m_CtrlMarks = o.m_CtrlMarks;
    m_bDart = o.m_bDart;
    m_CtrlBary = o.m_CtrlBary;
    m_bCuttingPlane = o.m_bCuttingPlane;
    // The division settings are saved with the spline: a copy (a list growing, an undo step) keeps them.
    m_nDivCount = o.m_nDivCount;
    m_DivPts = o.m_DivPts;
}

C3DSpline& C3DSpline::operator=(const C3DSpline& o) {
    // Assigning to itself has to stop here in the virtual form below, where Clear would empty the
    // source; here it just saves the work.
    if (this == &o) return *this;
    CSpline::operator=(static_cast<const CSpline&>(o));
    m_CtrlFaces = o.m_CtrlFaces;
    m_CtrlBary = o.m_CtrlBary;
    m_PathPts = o.m_PathPts;
    m_PathFaces = o.m_PathFaces;
    m_SegPtCounts = o.m_SegPtCounts;
    m_ClineIds = o.m_ClineIds;
    m_clineIdPositions.Touch();
    m_Clines = o.m_Clines;
    m_bDart = o.m_bDart;
    m_bCuttingPlane = o.m_bCuttingPlane;
    m_WorkBary = o.m_WorkBary;
    m_nPickedCtrlPt = o.m_nPickedCtrlPt;
    m_CtrlMarks = o.m_CtrlMarks;
    m_nAux2 = o.m_nAux2;
    m_nDivCount = o.m_nDivCount;
    m_DivPts = o.m_DivPts;
    m_nLayer = o.m_nLayer;
    m_nId = o.m_nId;
    m_dLength = o.m_dLength;
    m_StepPts = o.m_StepPts;
    m_StepFaces = o.m_StepFaces;
    m_Drift = o.m_Drift;
    return *this;
}

C3DSpline::~C3DSpline() { Clear(); }

CGeoEntity* C3DSpline::CreateMe() const {
    // The cast to CGeoEntity picks the virtual assignment instead of the full copy, which is why
    // the new object keeps id -1. The caller owns it.
    C3DSpline* s = new C3DSpline;
    *s = static_cast<const CGeoEntity&>(*this);
    return s;
}

CGeoEntity& C3DSpline::operator=(const CGeoEntity& e) {
    if (&e == this || e.ClassID() != kClassId3DSpline) return *this;
    const C3DSpline& o = static_cast<const C3DSpline&>(e);
    CGeoEntity::operator=(e);
    // Clear resets the id to -1 and marks the id look-up stale, so m_ClineIds can be replaced
    // below without another Touch.
    Clear();
    CSpline::operator=(static_cast<const CSpline&>(o));
    m_Clines = o.m_Clines;
    m_CtrlFaces = o.m_CtrlFaces;
    m_ClineIds = o.m_ClineIds;
    m_nLayer = o.m_nLayer;
    m_dLength = o.m_dLength;
    m_SegPtCounts = o.m_SegPtCounts;
    m_nPickedCtrlPt = o.m_nPickedCtrlPt;
    m_CtrlMarks = o.m_CtrlMarks;
    m_bDart = o.m_bDart;
    m_CtrlBary = o.m_CtrlBary;
    m_bCuttingPlane = o.m_bCuttingPlane;
    m_nDivCount = o.m_nDivCount;
    m_DivPts = o.m_DivPts;
    return *this;
}

// The segment point counts, the barycentrics and the step lists are left alone. A caller that goes
// on to build a new path has to clear m_SegPtCounts itself.
void C3DSpline::Clear() {
    ClearCtrlPt();
    m_CtrlFaces.clear();
    m_PathPts.clear();
    m_PathFaces.clear();
    m_ClineIds.clear();
    m_clineIdPositions.Touch();
    m_Clines.clear();
    m_bDart = false;
    m_bCuttingPlane = false;
    m_nPickedCtrlPt = -1;
    m_CtrlMarks.clear();
    m_nAux2 = -1;
    m_nDivCount = 1;
    m_DivPts.clear();
    m_nLayer = -1;
    m_nId = -1;
    m_dLength = 0;
}

void C3DSpline::Generate3DSpline(const cvector<Pnt3>& pts, bool close) {
    ClearCtrlPt();
    m_CtrlMarks.clear();
    for (const Pnt3& p : pts) {
        AddCtrlPt(p);
        m_CtrlMarks.push_back(-1);
    }
    ChangeMode(1);
    int n = GetCtrlPtCount();
    // Four points are needed so that three remain after the repeated one is dropped. With the ends
    // 0.0005 apart, four points give a closed curve of three; three points stay open.
    if (close && n >= 4 && (GetCtrlPt(0) - GetCtrlPt(n - 1)).GetLength() < 0.001) {
        DelCtrlPt(n - 1);
        m_CtrlMarks.pop_back();
        ChangeMode(4);
    }
}

// ---- accessors ----

int C3DSpline::GetCtrlFaceIdx(int k) const {
    if (k < 0 || k >= GetCtrlFaceCount()) return -1;
    return m_CtrlFaces[k];
}

void C3DSpline::SetCtrlFaceIdx(int k, int face) {
    // A face of -1 is ignored, so a failed face search can't wipe out a known face.
    if (k < 0 || k >= GetCtrlFaceCount() || face == -1) return;
    m_CtrlFaces[k] = face;
}

int C3DSpline::GetCLineId(int k) const {
    if (k < 0 || k >= GetCLineSize()) return -1;
    return m_ClineIds[k];
}

int C3DSpline::GetClineIdBySplId(int id) const {
    return m_clineIdPositions.Find(id, m_ClineIds.begin(), m_ClineIds.size(), [this](unsigned k) { return m_ClineIds[k]; });
}

int C3DSpline::GetSegNumOf3DSpl(int k, double step) const {
    // Uses the base curve, not the cut lines. A length of 10 with step 4 gives int(2.5) + 1 = 3
    // steps and 9 samples; a zero length still gives 3. The step must not be zero.
    double len = CSpline::GetLength(k + 1) - CSpline::GetLength(k);
    return 3 * (int(len / step) + 1);
}

// ---- lengths ----

double C3DSpline::GetLength() {
    double sum = 0;
    for (const C3DLine& l : m_Clines) sum += l.GetLength();
    m_dLength = sum;
    return sum;
}

double C3DSpline::GetLength(int k) const {
    int n = int(m_Clines.size());
    if (n == 0) return 0;
    // An index past the end means the whole chain. For lines of 3, 4 and 5, k = 1 gives 7 and k =
    // 9 gives 12; a negative k gives 0.
    if (k > n - 1) k = n - 1;
    double sum = 0;
    for (int i = 0; i <= k; ++i) sum += m_Clines[i].GetLength();
    return sum;
}

namespace {

// The line of the spline that holds arc length s and the length before it; -1 when none does.
int LineAtLength(const cvector<C3DLine>& lines, double s, double& before) {
    before = 0;
    if (s < 0 || lines.empty()) return -1;
    double c = lines[0].GetLength();
    if (s <= c + 0.00001) return 0;
    for (unsigned i = 1; i < lines.size(); ++i) {
        double next = c + lines[i].GetLength();
        if (c <= s && s <= next + 0.00001) {
            before = c;
            return int(i);
        }
        c = next;
    }
    return -1;
}

}  // namespace

bool C3DSpline::GetPointByLength(double s, Pnt3& p) const {
    double before = 0;
    int i = LineAtLength(m_Clines, s, before);
    return i >= 0 && m_Clines[i].GetPointByLength(s - before, p);
}

bool C3DSpline::GetCtrlPtsAndFaceIdUsingLength(double s, Pnt3& p, int& face) const {
    face = -1;
    double before = 0;
    int i = LineAtLength(m_Clines, s, before);
    return i >= 0 && m_Clines[i].GetCtrlPtsAndFaceIdUsingLength(s - before, p, face);
}

void C3DSpline::ComputeEvenDividedPoints() {
    int n = m_nDivCount;
    if (n <= 1) {
        m_DivPts.clear();
        return;
    }
    m_DivPts.resize(unsigned(n - 1));
    double len = GetLength();
    // A curve with no real length can't be divided, so the count itself falls back to 1 and stays
    // in step with the empty list.
    if (len < 0.0001) {
        m_nDivCount = 1;
        m_DivPts.clear();
        return;
    }
    // n parts have n - 1 inner points: length 10 in 4 parts puts them at 2.5, 5 and 7.5.
    for (int i = 1; i < n; ++i) GetPointByLength(i * len / n, m_DivPts[i - 1]);
}

}  // namespace qorb
