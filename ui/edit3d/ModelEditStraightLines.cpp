// Straight lines and plane cuts over the model seen from the view, points moved onto lines, and the
// checks and crossing records around the creation of a cut line. The lines themselves come from the
// seam network's builders.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/PointIn.h"
#include "core/lines/StraightWalk.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr int kWalkLimit = 100000;

bool Same(const Pnt3& a, const Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The segments of a line in the order the point queries take them: between consecutive crossings,
// then start to the first crossing, then the last crossing to the end (start to end without
// crossings), each with the face it lies in.
template <class F>
void ForEachSegment(const C3DLine& l, F&& f) {
    const int n = int(l.ipts.size());
    if (n == 0) {
        f(l.cpt[0], l.cpt[1], l.cf[0]);
        return;
    }
    for (int k = 0; k + 1 < n; ++k) f(l.ipts[k], l.ipts[k + 1], k < int(l.ifs.size()) ? l.ifs[k] : l.cf[0]);
    f(l.cpt[0], l.ipts[0], l.cf[0]);
    f(l.ipts[n - 1], l.cpt[1], l.cf[1]);
}

} // namespace

// ---- straight lines ----

bool CModelEditEngine::CreateStraightCLine(int faceA, const Pnt3& A, int& faceB, Pnt3& B, const Pnt3& ref, int type,
                                           int layer, bool useNormal, const Pnt3& normal) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || faceA < 0) return false;
    if (faceA == faceB && (A - B).SquareMagnitude() < 1e-6) return false;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    if (!mesh.HasFace(faceA) || faceB >= mesh.GetFSize()) return false;
    const Pnt3 d = m_pView->GetViewDirection();
    Pnt3 n;
    if (useNormal) n = normal;
    else if (faceB >= 0) n = mesh.GetIntersectingPlaneNormal(A, faceA, B, faceB, 0);
    else n = d.Cross(B - A);
    bool exists = false;
    return model->GetCutLine().CreateStraightLine(d, &mesh, faceA, A, faceB, B, ref, n, type, layer, exists);
}

bool CModelEditEngine::ClipLineToPatch(Pnt3 A, int faceA, Pnt3& B, int& faceB) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    const qorb::ZBaseMesh& m = model->Get3DMesh();
    if (!m.HasFace(faceA)) return false;
    const Pnt3 n = m_pView->GetViewDirection().Cross(B - A);
    if (!(n.SquareMagnitude() > 0)) return false;
    A = qorb::walk::NudgeStart(m, faceA, A, n);
    cvector<Pnt3> P;
    cvector<int> E;
    if (qorb::walk::StartCrossings(m, faceA, n, A, P, E, 2) < 2) return false;
    // Leave the start face through the crossing that lies towards B.
    int edge = E[1];
    Pnt3 last = P[1];
    if ((P[1] - P[0]).dotmultiple(B - A) < 0) {
        edge = E[0];
        last = P[0];
    }
    int face = faceA;
    for (int steps = 0; steps < kWalkLimit; ++steps) {
        const int next = qorb::walk::FaceAcross(m, edge, face);
        if (next == -1) {
            // The open boundary: the line ends at its crossing there.
            B = last;
            faceB = face;
            return true;
        }
        if (next == faceB || !m.HasFace(next) || !m.GetF(next).GetVisible()) return false;
        face = next;
        const int e = qorb::walk::StepThrough(m, face, edge, n, A, P, E);
        if (e == -1) return false;
        edge = e;
        last = P[P.size() - 1];
    }
    return false;
}

bool CModelEditEngine::TraceLineAcrossMesh(int faceA, const Pnt3& A, const Pnt3& B, int& outFace, Pnt3& outPt) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    const qorb::ZBaseMesh& m = model->Get3DMesh();
    if (!m.HasFace(faceA)) return false;
    const Pnt3 d = m_pView->GetViewDirection();
    const Pnt3 n = d.Cross(B - A);
    cvector<Pnt3> P;
    cvector<int> E;
    if (!m.IntersectMeshWithPlane(A, faceA, n, P, E, false) || E.size() < 2 || P.size() != E.size()) return false;
    const qorb::ZEdge& first = m.GetE(E[0]);
    if (first.GetAdjFCount() != 1) return false;
    const int firstFace = first.GetFIdx(0) != -1 ? first.GetFIdx(0) : first.GetFIdx(1);
    if (!m.HasFace(firstFace) || !m.GetF(firstFace).GetVisible()) return false;
    const unsigned k = P.size();
    const int F0 = m.GetEdgeIdByEdge(E[0], E[1]), FN = m.GetEdgeIdByEdge(E[k - 2], E[k - 1]);
    auto exitAt = [&](const Pnt3& p, int f) {
        return (p - A).GetLength() >= 0.001 && (p - A).dotmultiple(B - A) > 1e-6 && m.HasFace(f) &&
               IsSharpAngleOf2Vectors(m.GetF(f).Normal(), d);
    };
    if (exitAt(P[0], F0)) {
        outFace = F0;
        outPt = P[0];
        return true;
    }
    if (exitAt(P[k - 1], FN)) {
        outFace = FN;
        outPt = P[k - 1];
        return true;
    }
    return false;
}

bool CModelEditEngine::IntersectModelWithPlane(const Pnt3& A, int faceA, const Pnt3& B, bool convex) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    model->m_PlaneCutEdges.clear();
    model->m_PlaneCutPoints.clear();
    const qorb::ZBaseMesh& m = model->Get3DMesh();
    const Pnt3 n = m_pView->GetViewDirection().Cross(B - A);
    cvector<Pnt3> P;
    if (!m.IntersectMeshWithPlane(A, faceA, n, P, model->m_PlaneCutEdges, convex)) return false;
    for (unsigned i = 0; i < P.size() && i < model->m_PlaneCutEdges.size(); ++i) {
        const qorb::ZEdge& e = m.GetE(model->m_PlaneCutEdges[i]);
        const int f0 = e.GetFIdx(0), f1 = e.GetFIdx(1);
        if ((m.HasFace(f0) && m.GetF(f0).GetVisible()) || (m.HasFace(f1) && m.GetF(f1).GetVisible()))
            model->m_PlaneCutPoints.push_back(P[i]);
    }
    return true;
}

// ---- points on lines ----

void CModelEditEngine::ProjectPtOnCLine(Pnt3& p, int& face) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return;
    const qorb::CSeamLine& net = model->GetCutLine();
    const double tol = m_pView->GetViewSize() / 400;
    if (const Pnt3* end = net.IsInOneCtrlPt(p, tol)) {
        p = *end;
        for (unsigned i = 0; i < net.GetCLineSize(); ++i)
            if (Same(net.GetCLine(i).cpt[0], p)) {
                face = net.GetCLine(i).cf[0];
                return;
            }
        for (unsigned i = 0; i < net.GetCLineSize(); ++i)
            if (Same(net.GetCLine(i).cpt[1], p)) {
                face = net.GetCLine(i).cf[1];
                return;
            }
        return;
    }
    const int li = net.IsInOneCline(p, tol);
    if (li < 0) return;
    double best = 1e10;
    Pnt3 foot;
    int footFace = -1;
    ForEachSegment(net.GetCLine(unsigned(li)), [&](const Pnt3& a, const Pnt3& b, int f) {
        const Pnt3 q = GetPlumbPtOnLine(a, b, p);
        const double d = (q - p).GetLength();
        if (InVertBetween2Verts(q, a, b) && d < best) {
            best = d;
            foot = q;
            footFace = f;
        }
    });
    if (best < 1e10) {
        p = foot;
        face = footFace;
    }
}

void GetNearestSegmentEnd(const Pnt3& p, const C3DLine& line, int& face, Pnt3& out) {
    double best = 1e6;
    ForEachSegment(line, [&](const Pnt3& a, const Pnt3& b, int f) {
        const double d = ComputeDistFromPt2Line(p, a, b);
        if (d < best) {
            best = d;
            face = f;
        }
    });
    out = p;
}

// ---- creation checks and crossing records ----

bool CModelEditEngine::CreateCLineOnPlane(int face1, const Pnt3& p1, int face2, const Pnt3& p2, int type, int layer,
                                          bool& exists, bool useNormal, const double normal[3]) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    double t = 5.0;
    if (m_pDoc->State().m_bSnap) t = m_pickDist * 0.5;
    int hit = -1;
    if (PickCLineForSnap(p1, p2, t, layer, hit)) return false;
    exists = false;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    // The network takes unsigned faces: a point off the mesh makes no line.
    if (!mesh.HasFace(face1) || !mesh.HasFace(face2)) return false;
    Pnt3 n;
    if (useNormal && normal) n = Pnt3(normal[0], normal[1], normal[2]);
    else if (m_pDoc->GetModelView()) n = mesh.GetIntersectingPlaneNormal(p1, face1, p2, face2);
    else n = m_pView->GetViewDirection().Cross(p2 - p1);
    return model->GetCutLine().CreateCLine(&mesh, unsigned(face1), p1, unsigned(face2), p2, n, type, layer, exists);
}

bool CModelEditEngine::FindCLineBetweenPoints(const Pnt3 points[2], const cvector<int>& ignore, int layer) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    CScreenProjection proj;
    if (!proj.Capture(m_pView)) return false;
    cvector<int> at[2];
    for (int k = 0; k < 2; ++k) {
        double x = 0, y = 0, depth = 0;
        if (!proj.Project(points[k], x, y, depth)) return false;
        PickLinesAtCursor(CPoint(int(x), int(y)), at[k], false);
    }
    const qorb::CSeamLine& net = model->GetCutLine();
    for (int i : at[0]) {
        if (std::find(at[1].begin(), at[1].end(), i) == at[1].end()) continue;
        if (std::find(ignore.begin(), ignore.end(), i) != ignore.end()) continue;
        const C3DLine& l = net.GetCLine(unsigned(i));
        if (l.layer != layer || l.type != C3DLine::kCuttingLine) continue;
        auto near = [](const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < 0.0001; };
        if ((near(l.cpt[0], points[0]) && near(l.cpt[1], points[1])) ||
            (near(l.cpt[1], points[0]) && near(l.cpt[0], points[1])))
            return true;
    }
    return false;
}

bool CModelEditEngine::IsCLineDuplicated(const C3DLine& line) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    cvector<int> ignore;
    ignore.push_back(model->GetCutLine().GetClineIdBySplId(line.id));
    return FindCLineBetweenPoints(line.cpt, ignore, line.layer);
}

void CModelEditEngine::UpdateCLineLinksAfterEdit(C3DLine& line) {
    line.interSectInfos.clear();
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    const qorb::CSeamLine& net = model->GetCutLine();
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& M = net.GetCLine(i);
        if (M.id == line.id) continue;
        if (std::find(line.interClineIds.begin(), line.interClineIds.end(), M.id) != line.interClineIds.end()) continue;
        const unsigned n = std::min({M.interClineIds.size(), M.interp.size(), M.interpInFIds.size()});
        for (unsigned k = 0; k < n; ++k) {
            if (M.interClineIds[k] != line.id) continue;
            qorb::CInterSectInfoOfCline rec;
            rec.pt = M.interp[k];
            rec.clineIds.push_back(M.id);
            rec.faceId = M.interpInFIds[k];
            line.interSectInfos.push_back(rec);
        }
    }
}
