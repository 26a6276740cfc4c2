// The straight-line tool and the point placement both line tools share: the hover that picks and
// snaps, the click that takes the snapped point, the click step with its boundary and cross-surface
// rules, the straight line made from it, and the length text while drawing.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kBoundaryNudge = 0.01;
constexpr double kOnVertex = 1e-6;
constexpr double kOnEdge = 0.001;
constexpr double kRepeatPixels = 5.0;

// Distance from p to the line through the edge's two vertices.
double DistanceToEdgeLine(const qorb::ZBaseMesh& m, int e, const Pnt3& p) {
    const qorb::ZEdge& E = m.GetE(e);
    const Pnt3 a = m.GetV(E.GetIndex(0)).Co3d(), b = m.GetV(E.GetIndex(1)).Co3d();
    const Pnt3 ab = b - a;
    const double L2 = ab.SquareMagnitude();
    if (!(L2 > 0)) return (p - a).GetLength();
    return (a + ab * ((p - a).dotmultiple(ab) / L2) - p).GetLength();
}

// A point on a boundary vertex of its face moves a little along the vertex's first boundary edge, so
// that the walk of the line starts inside the mesh.
void NudgeOffBoundaryVertex(const qorb::ZBaseMesh& m, Pnt3& p, int& face) {
    if (!m.HasFace(face)) return;
    const qorb::ZFace& F = m.GetF(face);
    for (int k = 0; k < 3; ++k) {
        const int v = F.GetIndex(k);
        const qorb::ZVert& V = m.GetV(v);
        if (!V.IsOnBoundary() || (V.Co3d() - p).GetLength() > kOnVertex) continue;
        for (int e : V.AdjE()) {
            if (e < 0 || e >= m.GetESize() || !m.GetE(e).IsBoundary()) continue;
            const qorb::ZEdge& E = m.GetE(e);
            const int other = E.GetIndex(0) == v ? E.GetIndex(1) : E.GetIndex(0);
            const Pnt3 dir = (m.GetV(other).Co3d() - V.Co3d()).Normalize();
            p = p + dir * kBoundaryNudge;
            face = E.GetFIdx(0) >= 0 ? E.GetFIdx(0) : E.GetFIdx(1);
            break;
        }
        return;
    }
}

// The mean of a loop's control points.
Pnt3 LoopCentre(const qorb::C3DSpline& s) {
    Pnt3 c;
    const int n = s.GetCtrlPtCount();
    for (int k = 0; k < n; ++k) c = c + s.GetCtrlPt(k);
    return n > 0 ? c / double(n) : c;
}

} // namespace

// ---- shared helpers ----

double CModelView::ToDisplayLength(double modelLength) const {
    const CWyDoc* doc = GetDoc();
    if (!doc) return modelLength;
    const double divisor = doc->GetUnitScale() * doc->GetMeshScale();
    return divisor > 0 ? modelLength / divisor : modelLength;
}

CString CModelView::FormatDisplayLength(double displayLength) const {
    const CWyDoc* doc = GetDoc();
    CString text;
    if (!doc) return text;
    const CString format = doc->GetPrecision();
    if (!format.IsEmpty()) text.Format(format.GetString(), displayLength);
    return text;
}

bool CModelView::WindowOf(const Pnt3& p, CPoint& out) {
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (!proj.Capture(this) || !proj.Project(p, x, y, depth)) return false;
    out = CPoint(int(std::lround(x)), int(std::lround(y)));
    return true;
}

void CModelView::StageNewLine(C3DLine& line) {
    m_EditEngine.UpdateCLineLinksAfterEdit(line);
    _CutlineSet& pending = GetDoc()->State().m_Pending.cutlines;
    pending.lines.push_back(line);
    pending.lineKinds.push_back(3);
}

bool CModelView::BuildPreviewSegment(const Pnt3& start, int startFace, const Pnt3& end, int endFace, C3DLine& out) {
    out.ClearCline();
    qorb::ZModel* model = GetModel();
    if (!model || m_nSegStartFace == -1 || m_nLastFace == -1) return false;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    if (!mesh.HasFace(startFace) || !mesh.HasFace(endFace)) return false;
    const Pnt3 n = mesh.GetIntersectingPlaneNormal(start, startFace, end, endFace, 0);
    if (IsMeasureMode())
        return out.GenerateShortestPathFor2Points(&mesh, unsigned(startFace), start, unsigned(endFace), end, n, 10, 0,
                                                  true);
    return out.Create(&mesh, unsigned(startFace), start, unsigned(endFace), end, n, 10, 0);
}

// ---- hover ----

bool CModelView::HoverLineTool(int x, int y, bool curve) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    const CPoint at(x, y);
    m_bCanDraw = true;
    m_bSnapIsVertex = m_bSnapFound = m_bSnapOnLine = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    m_nHoverLine = m_nHoverSegLine = m_nHoverSpline = -1;
    if (curve) m_bAlignGuideAllowed = false;
    auto takeSnap = [&](const Pnt3& p, int face, bool vertex, bool onLine, bool marker) {
        m_bSnapFound = true;
        m_bSnapIsVertex = vertex;
        m_bSnapOnLine = onLine;
        m_ptSnap = m_ptHoverPoint = p;
        m_nSnapFace = face;
        WindowOf(p, m_ptHoverMark);
        if (curve && marker) m_ptSnapMarker = p;
    };
    bool snapped = false;
    if (doc->State().m_bSnap) {
        if (!curve) m_bAlignGuideAllowed = true;
        // The curve returns to its earlier points (not the last two) to close.
        if (curve && m_CurvePoints.size() > 2 && !m_bShiftDown) {
            cvector<Pnt3> pts;
            cvector<int> faces;
            for (unsigned k = 0; k + 2 < m_CurvePoints.size(); ++k) {
                pts.push_back(m_CurvePoints[k]);
                faces.push_back(m_CurveFaces[k]);
            }
            int hit = -1;
            m_EditEngine.PickSurfacePoint(at, pts, faces, hit);
            if (hit >= 0 && mesh.HasFace(faces[hit]) && mesh.GetF(faces[hit]).GetVisible() &&
                mesh.GetF(faces[hit]).Normal().dotmultiple(GetViewDirection()) > 1e-6) {
                takeSnap(pts[hit], faces[hit], false, true, true);
                snapped = true;
            }
        }
        if (!snapped) {
            m_nHoverLine = m_EditEngine.PickCLineEndPoint(x, y);
            if (m_nHoverLine < 0) {
                m_nHoverSegLine = m_EditEngine.PickCLineSegment(x, y);
                Pnt3 p;
                int face = -1;
                if (m_nHoverSegLine >= 0 && m_EditEngine.PickMeshVertex(mesh, at, m_EditEngine.m_pickDist, p, face))
                    takeSnap(p, face, true, false, true);
            } else {
                qorb::CSeamLine& net = model->GetCutLine();
                const C3DLine& line = net.GetCLine(unsigned(m_nHoverLine));
                m_nHoverSpline = -1;
                for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
                    if (model->GetOneFitSpline(s).IsClineInSplArray(line.id)) {
                        m_nHoverSpline = s;
                        break;
                    }
                const auto& sel = m_EditEngine.m_selCLines;
                if (m_bShiftDown && std::find(sel.begin(), sel.end(), m_nHoverLine) == sel.end()) return false;
                if (doc->IsLayerShow(line.layer)) {
                    Pnt3 p;
                    int face = -1, kind = -1;
                    if (m_nHoverSpline >= 0 &&
                        m_EditEngine.PickCLinePoint(mesh, x, y, m_nHoverSpline, m_EditEngine.m_pickDist, p, face, kind)) {
                        takeSnap(p, face, false, true, false);
                    } else if (m_EditEngine.SnapToCLineOrVertex(mesh, x, y, line, m_EditEngine.m_pickDist, p, face,
                                                                kind) &&
                               kind >= 0) {
                        m_nHoverCtrlPt = kind == 2 ? 1 : -1;
                        if (!m_EditEngine.ConnectCLineEnd(x, y, p)) {
                            m_bCanDraw = false;
                            m_EditEngine.m_bSnapOnCrossing = false;
                            return false;
                        }
                        takeSnap(p, face, kind == 0, kind == 2, true);
                    }
                }
            }
        }
    }
    if (m_bSnapFound) m_ptAlignBase = m_ptSnap;
    if (!m_bSnapFound) {
        m_nCursorFace = m_EditEngine.PickModelFace(at, true, 0.001);
        if (m_nCursorFace >= 0) {
            m_EditEngine.GetPickedPointOnFace(m_ptCursor, x, y, m_nCursorFace);
        } else if (m_gl.Initialized()) {
            m_gl.BeginScene();
            SetProjection();
            SetModelView();
            RotAxis();
            m_ptCursor = m_gl.Conv2Dto3D(x, y, Pnt3(0, 0, 0));
            m_gl.EndScene();
        }
    }
    if (!m_bSnapFound) m_ptAlignBase = m_ptCursor;
    if (m_bShowLengthWhileMoving) ShowDrawingLength(x, y);
    return true;
}

bool CModelView::OnMouseMoveLine(int x, int y) { return HoverLineTool(x, y, false); }

// ---- click ----

void CModelView::ClickLineTool(int x, int y) {
    m_bAlignGuideAllowed = true;
    CPoint at(x, y);
    bool taken = false;
    if (m_bFirstPoint) {
        m_dDrawnLength = 0;
        m_nLengthSegments = 0;
        m_strLengthText.Empty();
    }
    if (m_bSnapMarkerShown) {
        if (m_bSnapFound) {
            m_ptCursor = m_ptSnapMarker;
            m_nCursorFace = m_nSnapFace;
            WindowOf(m_ptCursor, at);
            taken = true;
        } else if (!m_bFirstPoint) {
            at = m_ptSnapMarkerScreen;  // the alignment point
        }
        m_bSnapFound = false;
    }
    if (!taken) {
        m_nCursorFace = m_EditEngine.PickModelFace(CPoint(x, y), true, 0.001);
        if (m_nCursorFace >= 0) {
            m_EditEngine.GetPickedPointOnFace(m_ptCursor, at.x, at.y, m_nCursorFace);
        } else if (m_gl.Initialized()) {
            m_gl.BeginScene();
            SetProjection();
            SetModelView();
            RotAxis();
            m_ptCursor = m_gl.Conv2Dto3D(at.x, at.y, m_ptLastPoint);
            m_gl.EndScene();
        }
    }
    m_ptAlignBase = m_ptCursor;
    m_ptLastClicked = m_ptCursor;
    if (m_bShowLengthWhileMoving) {
        m_bLengthTextShown = false;
        if (m_nCursorFace >= 0) {
            ++m_nLengthSegments;
            m_ptLengthAnchor = m_ptCursor;
            m_nLengthAnchorFace = m_nCursorFace;
            m_bLengthAnchorSet = true;
        } else {
            m_bLengthAnchorSet = false;
        }
    }
    PlaceLinePoint(at.x, at.y);
}

bool CModelView::OnLButtonDownLine(int x, int y) {
    ClickLineTool(x, y);
    if (qorb::ZModel* model = GetModel()) {
        const unsigned n = model->GetCutLine().GetCLineSize();
        if (n > 0) {
            m_EditEngine.m_selCLines.clear();
            m_EditEngine.m_selCLines.push_back(int(n - 1));
        }
    }
    return true;
}

// ---- the click step ----

void CModelView::PlaceLinePoint(int, int) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !m_bCanDraw) return;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    if (!mesh.IsBoundaryFlagSet()) mesh.SetBoundaryFlag(0, 0, 0);
    const bool first = m_bFirstPoint;
    if (first) {
        m_CurvePoints.clear();
        m_CurveFaces.clear();
        m_ptLastPoint = m_ptCursor;
        m_nLastFace = m_nCursorFace;
        m_bFirstPoint = false;
    }
    const Pnt3 prevLast = m_ptLastPoint;
    const int prevLastFace = m_nLastFace;
    auto restore = [&] {
        m_ptLastPoint = prevLast;
        m_nLastFace = prevLastFace;
    };
    m_ptSegStart = m_ptLastPoint;
    m_nSegStartFace = m_nLastFace;
    m_ptLastPoint = m_ptCursor;
    m_nLastFace = m_nCursorFace;
    Pnt3 start = m_ptSegStart, end = m_ptLastPoint;
    int startFace = m_nSegStartFace, endFace = m_nLastFace;

    if ((m_bSnapFound || m_bSnapMarkerShown) && IsLineDrawingMode()) {
        NudgeOffBoundaryVertex(mesh, start, startFace);
        NudgeOffBoundaryVertex(mesh, end, endFace);
    }
    // A start on a boundary face that lies on its boundary edge moves to where the segment's plane
    // leaves the mesh there, so that the line begins on the boundary.
    m_bStartOnBoundary = false;
    if (mesh.HasFace(startFace) && mesh.HasFace(endFace) && mesh.GetF(startFace).IsBoundary() && m_CurveFaces.size() < 2) {
        for (int k = 0; k < 3; ++k) {
            const int e = mesh.GetF(startFace).GetEdgeRef(k);
            if (e < 0 || !mesh.GetE(e).IsBoundary()) continue;
            if (DistanceToEdgeLine(mesh, e, start) >= kOnEdge) break;
            const Pnt3 n = GetViewDirection().Cross(end - start);
            cvector<Pnt3> pts;
            cvector<int> edges;
            if (!mesh.IntersectMeshWithPlane(end, endFace, n, pts, edges, false) || pts.empty()) break;
            if (edges[0] >= 0 && mesh.GetE(edges[0]).IsBoundary()) {
                auto moveTo = [&](unsigned i) {
                    start = pts[i];
                    const qorb::ZEdge& E = mesh.GetE(edges[i]);
                    startFace = E.GetFIdx(0) >= 0 ? E.GetFIdx(0) : E.GetFIdx(1);
                    m_bStartOnBoundary = true;
                };
                if ((pts[0] - start).SquareMagnitude() < 1.0 && edges[0] != e) moveTo(0);
                else if ((pts.back() - start).SquareMagnitude() < 1.0 && edges.back() != e) moveTo(pts.size() - 1);
            }
            break;
        }
    }
    if (ContinueAcrossSurfaces(start, startFace, end, endFace, m_nHoverLine)) {
        if (m_nHoverLine < 0 && m_CurveFaces.size() == 1) {
            m_CurvePoints.clear();
            m_CurveFaces.clear();
            m_CurvePoints.push_back(start);
            m_CurveFaces.push_back(startFace);
        } else if (m_nHoverLine >= 0) {
            m_ptCursor = end;
            m_nCursorFace = endFace;
        }
    }
    m_ptSegStart = start;
    m_nSegStartFace = startFace;
    m_ptLastPoint = end;
    m_nLastFace = endFace;

    const double tolerance = doc->State().m_bSnap ? m_EditEngine.m_pickDist / 2 : kRepeatPixels;
    if (m_nToolMode == TOOL_CURVE) {
        PlaceCurvePoint(prevLast, prevLastFace, first);
        return;
    }
    if (!first) {
        if (m_EditEngine.IsNearOnScreen(start, end, tolerance)) {
            restore();
            return;
        }
        int hit = -1;
        if (m_EditEngine.PickCLineForSnap(end, start, tolerance, doc->GetCurLayerId(), hit)) return;
    }
    if (startFace == -1) {
        m_bFirstPoint = true;
        return;
    }
    qorb::CSeamLine& net = model->GetCutLine();
    const unsigned before = net.GetCLineSize();
    Pnt3 B = end;
    int faceB = endFace;
    const bool made = m_EditEngine.CreateStraightCLine(startFace, start, faceB, B, end, 0, doc->GetCurLayerId(), false,
                                                       Pnt3()) &&
                      net.GetCLineSize() > before;
    if (!made) {
        if (first) {
            ++m_nClickCount;
            return;
        }
        if (m_bShowLengthWhileMoving) {
            --m_nLengthSegments;
            m_dDrawnLength = 0;
        }
        restore();
        return;
    }
    if (m_EditEngine.PickSplineLineForSnap(net.GetCLine(before))) {
        // A line of the network already runs along the new one: it goes again, with its traces.
        const int id = net.GetCLine(before).id;
        net.DeleteCLine(before);
        for (C3DLine& other : net.clines) {
            other.interClineIds.erase(std::remove(other.interClineIds.begin(), other.interClineIds.end(), id),
                                      other.interClineIds.end());
            for (auto& rec : other.interSectInfos)
                rec.clineIds.erase(std::remove(rec.clineIds.begin(), rec.clineIds.end(), id), rec.clineIds.end());
            other.interSectInfos.erase(std::remove_if(other.interSectInfos.begin(), other.interSectInfos.end(),
                                                      [](const qorb::CInterSectInfoOfCline& r) { return r.clineIds.empty(); }),
                                       other.interSectInfos.end());
        }
        restore();
        return;
    }
    C3DLine& line = net.GetCLine(before);
    m_dDrawnLength += ToDisplayLength(line.GetLength());
    line.interSectInfos.clear();
    StageNewLine(line);
    m_EditEngine.RecordCutlineStep();
    net.SetLinesChangedFlag();
    ++m_nClickCount;
}

// ---- continuing on the paired loop of another surface part ----

bool CModelView::ContinueAcrossSurfaces(Pnt3& start, int& startFace, Pnt3& end, int& endFace, int hoverLine) {
    qorb::ZModel* model = GetModel();
    if (!model || startFace == -1 || endFace == -1) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    if (!mesh.HasFace(startFace) || !mesh.HasFace(endFace)) return false;
    auto samePart = [&](int f1, const Pnt3& p1, int f2, const Pnt3& p2) {
        const int s1 = mesh.GetF(f1).GetSubMeshID();
        if (s1 != -1) return s1 == mesh.GetF(f2).GetSubMeshID();
        return mesh.Check2PtsOnSameMesh(f1, p1, f2, p2);
    };
    if (samePart(startFace, start, endFace, end)) return false;
    const double L = const_cast<qorb::CToyMesh&>(mesh).GetAverageLengthOfEdges();
    const qorb::CSeamLine& net = model->GetCutLine();
    if (hoverLine < 0) {
        int loops[2] = {-1, -1};
        Pnt3 near[2];
        int nearFace[2] = {-1, -1};
        int found = 0;
        for (int s = 0; s < model->GetFitsplineVarraySize() && found < 2; ++s) {
            const qorb::C3DSpline& spl = model->GetOneFitSpline(s);
            if (spl.GetMode() != 4) continue;
            for (int id : spl.m_ClineIds) {
                const C3DLine* l = net.GetCLineById(id);
                if (!l || l->GetMinDisFromPoint(start) > 0.05 * L) continue;
                int f = startFace;
                Pnt3 p;
                GetNearestSegmentEnd(start, *l, f, p);
                loops[found] = s, near[found] = p, nearFace[found] = f;
                ++found;
                break;
            }
        }
        if (found < 2) return false;
        const qorb::C3DSpline& second = model->GetOneFitSpline(loops[1]);
        if ((LoopCentre(model->GetOneFitSpline(loops[0])) - LoopCentre(second)).GetLength() > 0.5 * L) return false;
        const int k = second.GetCtrlFaceCount() > 0 &&
                              samePart(second.GetCtrlFaceIdx(0), second.GetCtrlPt(0), endFace, end)
                          ? 1
                          : 0;
        start = near[k];
        startFace = nearFace[k];
        return true;
    }
    int f = -1;
    Pnt3 p;
    if (!FindPairedLoopPoint(hoverLine, endFace, end, f, p)) return false;
    end = p;
    endFace = f;
    return true;
}

bool CModelView::FindPairedLoopPoint(int line, int face, const Pnt3& point, int& outFace, Pnt3& outPoint) {
    qorb::ZModel* model = GetModel();
    if (!model || line < 0 || unsigned(line) >= model->GetCutLine().GetCLineSize()) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    const int lineId = net.GetCLine(unsigned(line)).id;
    int loop = -1;
    for (int s = 0; s < model->GetFitsplineVarraySize() && loop < 0; ++s) {
        const qorb::C3DSpline& spl = model->GetOneFitSpline(s);
        if (spl.GetMode() == 4 && spl.IsClineInSplArray(lineId)) loop = s;
    }
    if (loop < 0) return false;
    const double L = model->Get3DMesh().GetAverageLengthOfEdges();
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& spl = model->GetOneFitSpline(s);
        if (s == loop || spl.GetMode() != 4) continue;
        for (int id : spl.m_ClineIds) {
            const C3DLine* l = net.GetCLineById(id);
            if (!l || !l->IsPtIn(point, 1.0)) continue;
            if ((LoopCentre(model->GetOneFitSpline(loop)) - LoopCentre(spl)).GetLength() > 0.5 * L) return false;
            outFace = face;
            GetNearestSegmentEnd(point, *l, outFace, outPoint);
            return true;
        }
    }
    return false;
}

// ---- the length text ----

bool CModelView::ShowDrawingLength(int x, int y) {
    if (!m_bShowLengthWhileMoving || !IsLineDrawingMode() || !m_bLengthAnchorSet) return false;
    if (KeyHeld(VK_MENU)) {
        ClearDrawing();
        return false;
    }
    Pnt3 end;
    int endFace = -1;
    if (m_bSnapFound) {
        end = m_ptSnap;
        endFace = m_nSnapFace;
    } else if (m_nCursorFace >= 0) {
        end = m_ptCursor;
        endFace = m_nCursorFace;
    } else {
        m_bLengthTextShown = false;
        return false;
    }
    m_ptLengthEnd = end;
    m_nLengthEndFace = endFace;
    if (m_nToolMode == TOOL_LINE || m_CurvePoints.size() == 1) {
        if (!BuildPreviewSegment(m_ptLengthAnchor, m_nLengthAnchorFace, end, endFace, m_PreviewLine)) {
            if ((end - m_ptLengthAnchor).GetLength() > 0.001) m_bLengthTextShown = false;
            return false;
        }
        m_bMeasureP2 = true;
    }
    const double seg = ToDisplayLength(m_PreviewLine.GetLength());
    if (m_nLengthSegments > 0 && m_dDrawnLength >= 1e-05)
        m_strLengthText = FormatDisplayLength(seg) + " / " + FormatDisplayLength(m_dDrawnLength + seg);
    else
        m_strLengthText = FormatDisplayLength(seg);
    m_ptMeasureClick = CPoint(x, y);
    if (m_gl.Initialized()) {
        m_gl.BeginScene();
        SetProjection();
        m_ptMeasureLabel = m_gl.Conv2Dto3D(x, y, Pnt3(0, 0, 0));
        m_gl.EndScene();
    }
    m_bLengthTextShown = true;
    return true;
}
