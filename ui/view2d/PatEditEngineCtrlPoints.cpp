// The 2D engine's edits of spline control points: inserting a point on a span, breaking a spline at
// a control point, moving the picked control points of the selected splines (with the rules that
// close, open or refuse), and the test that a straight line lies along another line. Insertion and
// break are one undo step each (46, or a list with 8 and 53 when marks or 2D notches had to follow).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatEditStep.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using Box = CPiecePickIndex::Box;
using qorb::Pnt3;

namespace {

constexpr int kSpanChords = 20;
// Positions closer than this are one control point.
constexpr double kSamePoint = 0.01;
// A two-point line is never dragged shorter than this.
constexpr double kMinLineLength = 1.0;

double Dist2D(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The 21 curve points of span i.
void SpanSamples(const qorb::CSpline& s, int i, Pnt3 (&out)[kSpanChords + 1]) {
    for (int k = 0; k <= kSpanChords; ++k) out[k] = s.GetPoint(i, k * (1.0 / kSpanChords));
}

// The line width and point size of one pick pass, restored afterwards.
struct PassWidth {
    explicit PassWidth(double w) {
        glPushAttrib(GL_LINE_BIT);
        glLineWidth(GLfloat(w));
    }
    ~PassWidth() { glPopAttrib(); }
    PassWidth(const PassWidth&) = delete;
    PassWidth& operator=(const PassWidth&) = delete;
};

// The count a re-created mark takes: the number of lines of the fit spline holding the mark's cut
// line when it has at least four, else 0.
int MarkLineCount(const qorb::ZModel* model, const qorb::CNotch3D& mark) {
    if (!model) return 0;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& f = model->GetOneFitSpline(s);
        if (!f.IsClineInSplArray(mark.clineId)) continue;
        const int n = int(f.m_ClineIds.size());
        return n >= 4 ? n : 0;
    }
    return 0;
}

} // namespace

bool CPatEditEngine::InsertCtrlPoint(qorb::CToyMesh* piece, CPoint point, Pnt3 insertion, int spline) {
    // The index must name a spline and its polyline (an index equal to the count names none).
    if (!piece || !m_pDoc || !m_pView || spline < 0 || spline >= piece->GetSplineSize() || spline >= piece->GetLineSize())
        return false;
    {
        qorb::cvector<int> splines, ctrls;
        if (PickSplinesByCtrlPoint(point, piece, true, splines, ctrls, true, true) &&
            std::find(splines.begin(), splines.end(), spline) != splines.end())
            return false;
    }
    qorb::CSpline& spl = piece->GetSpline(spline);
    const int n = spl.size();
    if (n < 2) return false;
    const int spans = spl.IsClosed() ? n : n - 1;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, m_dPickSize, sq)) return false;
    Pnt3 samples[kSpanChords + 1];
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassWidth pass(m_dPickSize);
        for (int i = 0; i < spans; ++i) {
            SpanSamples(spl, i, samples);
            glLoadName(GLuint(i));
            for (int k = 1; k <= kSpanChords; ++k) {
                if (m_bPickCull && !Box::Of(samples[k - 1].x, samples[k - 1].y, samples[k].x, samples[k].y).Meets(sq)) continue;
                glBegin(GL_LINES);
                glVertex3d(samples[k - 1].x, samples[k - 1].y, 0);
                glVertex3d(samples[k].x, samples[k].y, 0);
                glEnd();
            }
        }
    }
    const int span = m_pView->EndPicking_Plane();
    if (span < 0 || span >= spans) return false;
    if (!m_pView->modelView) return false;
    CPatEditStep step;
    if (!step.Begin(m_pDoc, &m_pView->modelView->GetEditEngine(), qorb::cvector<int>(1, piece->m_MeshId),
                    &m_pView->GetPatternRefresh()))
        return false;
    step.Stage(CPatEditStep::kLines, 46);
    step.StageNotches();

    // The chord under the cursor refines the point onto the curve's own chord.
    SpanSamples(spl, span, samples);
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassWidth pass(m_dPickSize);
        for (int k = 1; k <= kSpanChords; ++k) {
            glLoadName(GLuint(k));
            glBegin(GL_LINES);
            glVertex3d(samples[k - 1].x, samples[k - 1].y, 0);
            glVertex3d(samples[k].x, samples[k].y, 0);
            glEnd();
        }
    }
    const int chord = m_pView->EndPicking();
    if (chord >= 1 && chord <= kSpanChords) {
        const Pnt3 &a = samples[chord - 1], &b = samples[chord];
        insertion = Dist2D(a, b) >= 0.001 ? GetMappedPtOnLine(insertion, a, b) : (a + b) * 0.5;
    }
    insertion.z = 0;

    if (spl.GetMode() == 0) {
        // A straight line is split: it ends at the point, and a new line runs on to its old end.
        if (piece->GetLineSize() != piece->GetSplineSize()) {
            step.Rollback();
            return false;
        }
        const Pnt3 oldEnd = spl.pBack();
        spl.SetCtrlPt(n - 1, insertion);
        piece->ConvertSpl2Lines(spl, piece->GetLine(spline));
        qorb::CSpline rest;
        rest.ChangeMode(0);
        rest.SetSplineGenerateMd(spl.GetSplineGenerateMd());
        rest.AddCtrlPt(insertion);
        rest.AddCtrlPt(oldEnd);
        qorb::CLineArray2D line = piece->GetLine(spline);
        piece->ConvertSpl2Lines(rest, line);
        piece->GetSplineVarray().push_back(rest);
        piece->GetLineArr().push_back(line);
    } else {
        // The new point comes after control point `span`, its tangent towards the next one.
        const int next = (span + 1) % n;
        const Pnt3 d = spl.p(next) - spl.p(span);
        const double len = d.GetLength();
        const Pnt3 dir = len > 0 ? d * (1.0 / len) : Pnt3(1, 0, 0);
        qorb::CSpline rebuilt = spl;
        rebuilt.ClearCtrlPt();
        auto keep = [&](int j) {
            rebuilt.AddCtrlPt(spl.p(j));
            rebuilt.AddTangent(spl.GetTangentOfCtrlPnt(j), spl.GetMagnitudeOfTangent(j, 0), spl.GetMagnitudeOfTangent(j, 1));
        };
        for (int j = 0; j <= span; ++j) keep(j);
        rebuilt.AddCtrlPt(insertion);
        rebuilt.AddTangent(dir, len / 2, len / 2);
        for (int j = span + 1; j < n; ++j) keep(j);
        spl = rebuilt;
        piece->ConvertSpl2Lines(spl, piece->GetLine(spline));
    }

    // Marks and 2D notches follow the line.
    DocState& st = m_pDoc->State();
    bool marks = false;
    for (int i = 0; i < int(piece->m_Notch3D.size());) {
        qorb::CNotch3D& mark = piece->m_Notch3D[i];
        if (mark.id2D != spline) {
            ++i;
            continue;
        }
        marks = true;
        if (mark.shape == 0) {
            piece->m_Notch3D.erase(piece->m_Notch3D.begin() + i);
            continue;
        }
        qorb::cvector<int> lines(1, spline);
        piece->CreateMark2D(mark, lines, MarkLineCount(m_pDoc->GetModel(), mark));
        ++i;
    }
    if (marks) st.m_bMarksChanged = true;
    bool notches = false;
    for (const qorb::CNotch2D& notch : piece->m_Notch2D) notches = notches || notch.lineIndex == spline;
    const double scale = m_pDoc->GetUnitScale() * m_pDoc->GetMeshScale();
    if (piece->Update2DNotchOnMoveLine(spline, scale) && notches) st.m_bNotchesChanged = true;
    step.Commit();
    return true;
}

bool CPatEditEngine::BreakSplineAtCtrlPoint(qorb::CToyMesh* piece, Pnt3 ctrlPoint, int spline) {
    if (!piece || !m_pDoc || !m_pView || !m_pView->modelView || spline < 0 || spline >= piece->GetSplineSize())
        return false;
    CPatEditStep step;
    if (!step.Begin(m_pDoc, &m_pView->modelView->GetEditEngine(), qorb::cvector<int>(1, piece->m_MeshId),
                    &m_pView->GetPatternRefresh()))
        return false;
    step.Stage(CPatEditStep::kLines, 46);
    step.StageNotches();
    if (piece->BreakSplineCtrlPt(ctrlPoint, spline, m_pView->GetViewSize() / 400.0) == -1) {
        step.Rollback();
        return false;
    }
    DocState& st = m_pDoc->State();
    if (piece->UpdateMarkOnDelLine(spline)) st.m_bMarksChanged = true;
    if (piece->Update2DNotchOnDelLine(spline)) st.m_bNotchesChanged = true;
    step.Commit();
    m_pDoc->modifyCount += 1;
    return true;
}

bool CPatEditEngine::MoveCtrlPointsTo(qorb::CToyMesh* piece, Pnt3 pos, const qorb::cvector<int>& splines,
                                      qorb::cvector<int>& ctrlPoints) {
    if (!piece) return false;
    const int count = std::min(int(splines.size()), int(ctrlPoints.size()));
    auto valid = [&](int k) {
        const int s = splines[k];
        return s >= 0 && s < piece->GetSplineSize() && ctrlPoints[k] >= 0 && ctrlPoints[k] < piece->GetSpline(s).size();
    };
    for (int k = 0; k < count; ++k) {
        if (!valid(k)) continue;
        const qorb::CSpline& s = piece->GetSpline(splines[k]);
        if (s.size() != 2) continue;
        if (Dist2D(pos, s.p(ctrlPoints[k] == 0 ? 1 : 0)) < kMinLineLength) return false;
    }
    bool changed = false;
    for (int k = 0; k < count; ++k) {
        if (!valid(k)) continue;
        qorb::CSpline& s = piece->GetSpline(splines[k]);
        int& c = ctrlPoints[k];
        const int n = s.size();
        if (s.GetMode() == 1 && n > 2 && ((c == n - 1 && Dist2D(pos, s.p(0)) < kSamePoint) ||
                                          (c == 0 && Dist2D(pos, s.p(n - 1)) < kSamePoint))) {
            // The dragged end lands on the other end: the curve closes there.
            const bool last = c == n - 1;
            s.DelCtrlPt(last ? n - 1 : 0);
            s.ChangeMode(s.size() == 2 ? 0 : 4);
            c = last ? 0 : s.size() - 1;
            changed = true;
            continue;
        }
        if (s.GetMode() == 4 && n == 4 && Dist2D(pos, s.p((c + 2) % 4)) < kSamePoint) {
            // A corner dragged onto the opposite one: three points remain, the merged one in the middle.
            qorb::CSpline open = s;
            open.ClearCtrlPt();
            for (int j = 1; j <= 3; ++j) open.AddCtrlPt(s.p((c + j) % 4));
            open.ChangeMode(1);
            s = open;
            c = 1;
            changed = true;
            continue;
        }
        if (Dist2D(pos, s.p(c)) < kSamePoint) continue;
        s.SetCtrlPt(c, Pnt3(pos.x, pos.y, 0));
        changed = true;
    }
    return changed;
}

bool CPatEditEngine::IsPointOnLine(double x, double y, const qorb::CLineArray2D& line, double tolerance) {
    CPoint centre;
    if (!m_pView || !WindowOf(Pnt3(x, y, 0), centre)) return false;
    Box sq;
    if (!SnapSquare(centre, tolerance, tolerance, sq)) return false;
    m_pView->BeginPicking(centre, tolerance);
    {
        PassWidth pass(tolerance);
        for (int j = 0; j < int(line.segments.size()); ++j) {
            const qorb::Pnt4& s = line.segments[j];
            if (m_bPickCull && !Box::Of(s.x, s.y, s.z, s.w).Meets(sq)) continue;
            glLoadName(GLuint(j));
            glBegin(GL_LINES);
            glVertex3d(s.x, s.y, 10.0);
            glVertex3d(s.z, s.w, 10.0);
            glEnd();
        }
    }
    // Neighbouring segments of one polyline share a depth in this flat view, so several hits are
    // as good as one.
    qorb::cvector<int> hits;
    return m_pView->EndPicking(hits);
}

bool CPatEditEngine::IsSplineCoveredByLine(int spline, qorb::CToyMesh* piece) {
    if (!piece || spline < 0 || spline >= piece->GetSplineSize() || spline >= piece->GetLineSize()) return false;
    const double tolerance = m_pDoc && m_pDoc->State().m_bSnap ? m_dPickSize : 5.0;
    const qorb::CLineArray2D& own = piece->GetLine(spline);
    for (int i = 0; i < piece->GetSplineSize() && i < piece->GetLineSize(); ++i) {
        if (i == spline || piece->GetSpline(i).GetMode() != 0 || piece->GetLine(i).segments.empty()) continue;
        const qorb::Pnt4& first = piece->GetLine(i).segments[0];
        if (IsPointOnLine(first.x, first.y, own, tolerance) && IsPointOnLine(first.z, first.w, own, tolerance)) return true;
    }
    return false;
}
