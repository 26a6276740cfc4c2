// Darts made from lines of the current piece: a dart line opened into two legs with its cap (mode 59)
// and the cap of a dart whose two legs exist already (mode 62). Both pick the line the same way; each
// finished dart or cap is one undo step (code 44) and ends the tool, a refused click changes nothing.
#include <cmath>

#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Pnt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/InputSizeDlg.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PieceLineAdd.h"
#include "ui/view3d/ModelView.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;

constexpr double kSharedEnd = 0.05;
constexpr float kLegMeet = 0.02f;
constexpr double kMaxLegAngle = 0.3 * M_PI;

qorb::Pnt2 Pt2(const Pnt3& p) { return qorb::Pnt2(p.x, p.y); }
Pnt3 Flat(const Pnt3& p) { return Pnt3(p.x, p.y, 0); }

Pnt3 TurnAbout(const Pnt3& p, const Pnt3& c, double a) {
    const double x = p.x - c.x, y = p.y - c.y;
    return Pnt3(c.x + std::cos(a) * x - std::sin(a) * y, c.y + std::sin(a) * x + std::cos(a) * y, p.z);
}

Pnt3 Unit(const Pnt3& v) {
    const double l = std::hypot(v.x, v.y);
    return l > 0 ? Pnt3(v.x / l, v.y / l, 0) : Pnt3();
}

// The point of the polyline of the segments nearest to p.
Pnt3 NearestOn(const cvector<qorb::Pnt4>& segs, const Pnt3& p) {
    Pnt3 best = p;
    double d = HUGE_VAL;
    for (const qorb::Pnt4& g : segs) {
        const Pnt3 f = MapPtToSegment(p, Pnt3(g.x, g.y, 0), Pnt3(g.z, g.w, 0));
        if (qorb::PlaneDistance(f, p) < d) d = qorb::PlaneDistance(f, p), best = f;
    }
    return best;
}

// Scales the points about c by f, then turns them about c so that the point at index `to` lands on
// target's direction.
void Bend(cvector<Pnt3>& pts, const Pnt3& c, double f, size_t to, const Pnt3& target) {
    for (Pnt3& p : pts) p = Pnt3(c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f, 0);
    double a = GetAngle(target - c, pts[to] - c);
    if (IsPtOnLeft(Pt2(c), Pt2(target), Pt2(pts[to]))) a = -a;
    for (Pnt3& p : pts) p = TurnAbout(p, c, a);
}

} // namespace

int CPatView::PickDartToolLine(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return -1;
    const int index = model->GetSelUnwrappedMeshIdx();
    model->ClearSelUnwrappedMeshIdxArr();
    if (index <= -1) return -1;
    model->AddSelUnwrappedMeshIdx(index);
    ModelPoint(point);
    leftDown = true;
    qorb::CToyMesh* piece = EditedPiece(model);
    if (!piece) return -1;
    const int s = editEngine.PickSpline(point, showGeneratedLines, piece);
    if (s < 0 || s >= piece->GetSplineSize() || s >= piece->GetLineSize()) return -1;
    selLines.clear();
    selLines.push_back(s);
    return s;
}

bool CPatView::CreateDartOnLine(CPoint point) {
    const int s = PickDartToolLine(point);
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (s < 0 || !doc || !piece || !modelView || piece->IsSeamBoundarySpl(s)) return false;
    const Pnt3 A = Flat(piece->GetSpline(s).p(0)), B = Flat(piece->GetSpline(s).pBack());
    for (int j = 0; j < piece->GetSplineSize(); ++j) {
        if (j == s || piece->GetSpline(j).size() == 0) continue;
        const Pnt3 C = piece->GetSpline(j).p(0), D = piece->GetSpline(j).pBack();
        if (qorb::PlaneDistance(A, C) < kSharedEnd || qorb::PlaneDistance(A, D) < kSharedEnd || qorb::PlaneDistance(B, C) < kSharedEnd || qorb::PlaneDistance(B, D) < kSharedEnd)
            return false;
    }
    // Which end lies on another line: the picker, with the dart line itself passed over for the time.
    CPoint wa, wb;
    {
        m_gl.BeginScene();
        SetProjection();
        Pnt3 a, b;
        m_gl.Conv3Dto2D(&a, &A);
        m_gl.Conv3Dto2D(&b, &B);
        m_gl.EndScene();
        wa = CPoint(int(std::lround(a.x)), int(std::lround(a.y)));
        wb = CPoint(int(std::lround(b.x)), int(std::lround(b.y)));
    }
    qorb::CSpline& dart = piece->GetSpline(s);
    const int mode = dart.GetSplineGenerateMd();
    dart.SetSplineGenerateMd(2);
    const int la = editEngine.PickSpline(wa, false, piece), lb = editEngine.PickSpline(wb, false, piece);
    piece->GetSpline(s).SetSplineGenerateMd(mode);
    if ((la >= 0) == (lb >= 0)) return false;
    const Pnt3 E = lb >= 0 ? B : A, T = lb >= 0 ? A : B;
    const int L = lb >= 0 ? lb : la;
    if (L >= piece->GetLineSize()) return false;
    float length = 0;
    for (const qorb::Pnt4& g : piece->GetLine(s).segments) length += float(std::hypot(g.z - g.x, g.w - g.y));

    CInputSizeDlg dlg;
    dlg.m_nMode = CInputSizeDlg::kDartWidth;
    dlg.m_pDoc = doc;
    dlg.m_fValue1 = 10.0f;
    dlg.m_fValue2 = length;
    dialogStepRunning = true;
    const INT_PTR answer = dlg.DoModal();
    dialogStepRunning = false;
    doc->SetPatViewActive();
    piece = EditedPiece(GetModel());
    if (answer != IDOK || !piece || s >= piece->GetSplineSize() || L >= piece->GetSplineSize()) return false;
    const double w = dlg.m_fValue1;
    const double D = qorb::PlaneDistance(A, B);
    // A curved dart line may be longer than the straight distance: an opening wider than 2D has no
    // angle.
    if (w < 2.0 || !(w <= 2 * D)) return false;

    // The base line cut at E. E must lie inside it: at (or past) an end of the base line the bend
    // below would divide by its distance to that end, past its last point the cut never reaches E,
    // and before its first point (the pick takes such a point, and the length to it counts as
    // along the line) the parts would run back across the dart. So the foot of E on the line
    // keeps clear of both ends.
    const Pnt3 SA = Flat(piece->GetSpline(L).p(0)), SB = Flat(piece->GetSpline(L).pBack());
    float s0 = 0, rest = 0;
    editEngine.GetSplitLengths(piece, L, E, s0, rest);
    if (qorb::PlaneDistance(SA, E) < kSharedEnd || qorb::PlaneDistance(SB, E) < kSharedEnd || s0 < kSharedEnd || rest < kSharedEnd) return false;
    const cvector<qorb::Pnt4>& base = piece->GetLine(L).segments;
    if (base.empty()) return false;
    const Pnt3 foot = NearestOn(base, E);
    if (qorb::PlaneDistance(foot, Pnt3(base[0].x, base[0].y, 0)) < kSharedEnd ||
        qorb::PlaneDistance(foot, Pnt3(base.back().z, base.back().w, 0)) < kSharedEnd)
        return false;
    cvector<Pnt3> first, second;
    first.push_back(Pnt3(base[0].x, base[0].y, 0));
    size_t k = 0;
    float run = 0;
    bool cut = false;
    for (; k < base.size(); ++k) {
        run += float(std::hypot(base[k].z - base[k].x, base[k].w - base[k].y));
        if (run >= s0) {
            first.push_back(E);
            cut = true;
            break;
        }
        first.push_back(Pnt3(base[k].z, base[k].w, 0));
    }
    if (!cut) return false;
    second.push_back(E);
    for (size_t i = k; i < base.size(); ++i) second.push_back(Pnt3(base[i].z, base[i].w, 0));

    CPatEditStep step;
    cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) || !step.Stage(CPatEditStep::kLines, 44)) {
        step.Rollback();
        return false;
    }
    const float theta = float(std::asin(w / (2 * D)));
    // First leg: the dart line itself turned about the tip.
    const qorb::CSpline copy = piece->GetSpline(s);
    {
        qorb::CSpline& leg = piece->GetSpline(s);
        for (int i = 0; i < leg.size(); ++i) leg.SetCtrlPt(i, TurnAbout(leg.p(i), T, theta));
        for (qorb::Pnt4& g : piece->GetLine(s).segments) {
            const Pnt3 a = TurnAbout(Pnt3(g.x, g.y, 0), T, theta), b = TurnAbout(Pnt3(g.z, g.w, 0), T, theta);
            g = qorb::Pnt4(a.x, a.y, b.x, b.y);
        }
    }
    qorb::CSpline other = copy;
    for (int i = 0; i < other.size(); ++i) other.SetCtrlPt(i, TurnAbout(other.p(i), T, -theta));
    AddSplineWithLine(*piece, other);
    const Pnt3 P1 = TurnAbout(E, T, theta), P2 = TurnAbout(E, T, -theta);
    const Pnt3 Q1 = qorb::PlaneDistance(P1, SA) <= qorb::PlaneDistance(P2, SA) ? P1 : P2, Q2 = qorb::PlaneDistance(P1, SA) <= qorb::PlaneDistance(P2, SA) ? P2 : P1;
    Bend(first, SA, float(qorb::PlaneDistance(SA, Q1) / qorb::PlaneDistance(SA, E)), first.size() - 1, Q1);
    Bend(second, SB, float(qorb::PlaneDistance(SB, Q2) / qorb::PlaneDistance(SB, E)), 0, Q2);
    cvector<Pnt3> simple;
    if (!SimplifyLines(first, simple, 20.0, 0.8f) || simple.size() < 2) simple = first;
    {
        qorb::CSpline& bl = piece->GetSpline(L);
        bl.ClearCtrlPt();
        for (const Pnt3& p : simple) bl.AddCtrlPt(p);
        qorb::CLineArray2D fresh;
        piece->ConvertSpl2Lines(bl, fresh);
        piece->GetLine(L) = fresh;
    }
    simple.clear();
    if (!SimplifyLines(second, simple, 20.0, 0.8f) || simple.size() < 2) simple = second;
    AddOpenLine(*piece, simple);
    const Pnt3 M = (Q1 + Q2) * 0.5;
    const Pnt3 C = M + Unit(M - T) * (0.2 * qorb::PlaneDistance(Q1, Q2));
    AddTwoPointLine(*piece, Q1, C);
    AddTwoPointLine(*piece, C, Q2);
    step.Commit();
    UpdateLaidOutPatterns();
    toolMode = -1;
    selLines.clear();
    Render();
    RedrawLayoutView();
    return true;
}

bool CPatView::CreateDartFoldLineFromSelClines(CPoint point) {
    const int s = PickDartToolLine(point);
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (s < 0 || !doc || !piece || !modelView) return false;
    const Pnt3 A = piece->GetSpline(s).p(0), B = piece->GetSpline(s).pBack();
    int countA = 0, countB = 0, lineA = -1, lineB = -1;
    float angleA = 0, angleB = 0;
    for (int j = 0; j < piece->GetSplineSize(); ++j) {
        if (j == s || piece->GetSpline(j).size() == 0) continue;
        const Pnt3 C = piece->GetSpline(j).p(0), D = piece->GetSpline(j).pBack();
        if (qorb::PlaneDistance(A, C) < kLegMeet) ++countA, lineA = j, angleA = float(GetAngle(B - A, D - C));
        if (qorb::PlaneDistance(A, D) < kLegMeet) ++countA, lineA = j, angleA = float(GetAngle(B - A, C - D));
        if (qorb::PlaneDistance(B, C) < kLegMeet) ++countB, lineB = j, angleB = float(GetAngle(A - B, D - C));
        if (qorb::PlaneDistance(B, D) < kLegMeet) ++countB, lineB = j, angleB = float(GetAngle(A - B, C - D));
    }
    if (countA > 1 || countB > 1) return false;
    int partner = -1;
    if (countA == 1 && angleA < kMaxLegAngle) partner = lineA;
    else if (countB == 1 && angleB < kMaxLegAngle) partner = lineB;
    if (partner < 0) return false;
    selLines.push_back(partner);

    Pnt3 outer[2];
    for (int t = 0; t < 2; ++t) {
        const int leg = selLines[t];
        const Pnt3 ends[2] = {piece->GetSpline(leg).p(0), piece->GetSpline(leg).pBack()};
        int count[2] = {0, 0};
        bool tip[2] = {false, false};
        for (int j = 0; j < piece->GetSplineSize(); ++j) {
            if (j == leg || piece->GetSpline(j).size() == 0) continue;
            const Pnt3 C = piece->GetSpline(j).p(0), D = piece->GetSpline(j).pBack();
            for (int e = 0; e < 2; ++e)
                if (qorb::PlaneDistance(ends[e], C) < kSharedEnd || qorb::PlaneDistance(ends[e], D) < kSharedEnd) {
                    ++count[e];
                    if (j == selLines[1 - t]) tip[e] = true;
                }
        }
        if (count[0] != 1 || count[1] != 1) {
            AfxMessageBox(platform::Tr("纸样的边界连接不正确！"), MB_OK);
            return false;
        }
        if ((!tip[0] && !tip[1]) || piece->IsSeamBoundarySpl(leg)) {
            AfxMessageBox(platform::Tr("请选择正确的省道线！"), MB_OK);
            return false;
        }
        outer[t] = Flat(tip[0] ? ends[1] : ends[0]);
    }
    const Pnt3 P1 = outer[0], P2 = outer[1];
    Pnt3 T = Flat(piece->GetSpline(s).p(0));
    if (qorb::PlaneDistance(T, P1) <= kSharedEnd || qorb::PlaneDistance(T, P2) <= kSharedEnd) T = Flat(piece->GetSpline(s).pBack());
    const Pnt3 u = Unit(P2 - P1);
    // The normal away from the tip.
    const Pnt3 n = IsPtOnLeft(Pt2(P1), Pt2(P2), Pt2(T)) ? Pnt3(u.y, -u.x, 0) : Pnt3(-u.y, u.x, 0);
    const Pnt3 C = (P1 + P2) * 0.5 + n * (0.2 * qorb::PlaneDistance(P1, P2));

    CPatEditStep step;
    cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) || !step.Stage(CPatEditStep::kLines, 44)) {
        step.Rollback();
        return false;
    }
    AddTwoPointLine(*piece, P1, C);
    AddTwoPointLine(*piece, C, P2);
    step.Commit();
    UpdateLaidOutPatterns();
    toolMode = -1;
    selLines.clear();
    Render();
    RedrawLayoutView();
    return true;
}
