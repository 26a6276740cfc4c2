// A cut line from a fixed end towards a target that no plane line on one part of the model reaches
// (the target is off the model or on another part): the line follows the model's section with the
// plane through both points and the view direction, over the faces the viewer sees, and ends at the
// target's place on the screen or where the seen surface ends (the outline or an open border).
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

bool CModelEditEngine::CreateCLineAlongSection(int fixedFace, const Pnt3& fixed, const Pnt3& target, int& outFace,
                                               cvector<Pnt3>& pathPts, cvector<int>& pathFaces, int kind,
                                               bool fixedLast, std::optional<int> layer) {
    outFace = -1;
    pathPts.clear();
    pathFaces.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    const int F = mesh.GetFSize();
    const Pnt3 d = m_pView->GetViewDirection();
    auto seen = [&](int f) {
        return f >= 0 && f < F && mesh.GetF(f).GetVisible() && IsSharpAngleOf2Vectors(mesh.GetF(f).Normal(), d);
    };
    if (!seen(fixedFace)) return false;
    Pnt3 n = (target - fixed).Cross(d);
    if (n.GetLength() < 1e-12) return false;
    n = n.Normalize();
    // Along the screen from the fixed point towards the target: the plane's direction across the view.
    Pnt3 u = n.Cross(d);
    if ((target - fixed).dotmultiple(u) < 0) u = u * -1.0;
    const double goal = (target - fixed).dotmultiple(u);

    cvector<Pnt3> P;
    cvector<int> E;
    if (!mesh.IntersectMeshWithPlane(fixed, fixedFace, n, P, E, false) || P.size() < 2 || P.size() != E.size())
        return false;
    // A closed section repeats its first crossing at the end.
    const bool closed = E[0] == E[E.size() - 1];
    if (closed) {
        P.pop_back();
        E.pop_back();
    }
    const int M = int(P.size());
    if (M < 2) return false;
    auto at = [&](int k) { return closed ? ((k % M) + M) % M : k; };
    int k0 = -1;
    for (int k = 0; k + 1 < M + (closed ? 1 : 0) && k0 < 0; ++k)
        if (mesh.GetEdgeIdByEdge(E[at(k)], E[at(k + 1)]) == fixedFace) k0 = k;
    if (k0 < 0) return false;
    const bool forward = (P[at(k0 + 1)] - fixed).dotmultiple(u) >= (P[at(k0)] - fixed).dotmultiple(u);
    const int step = forward ? 1 : -1;

    cvector<Pnt3> ipts;
    cvector<int> edges, ifs;
    Pnt3 cur = fixed, end;
    int face = fixedFace, idx = forward ? k0 + 1 : k0;
    bool onTarget = false, ended = false;
    for (int steps = 0; steps <= M && !ended; ++steps) {
        if (!closed && (idx < 0 || idx >= M)) break;
        const Pnt3& q = P[at(idx)];
        const double sc = (cur - fixed).dotmultiple(u), sq = (q - fixed).dotmultiple(u);
        if (sq >= goal && sq > sc) {
            // The target's place on the screen lies inside this face.
            end = cur + (q - cur) * ((goal - sc) / (sq - sc));
            onTarget = (end - target).GetLength() <= 0.001;
            if (onTarget) end = target;
            ended = true;
            break;
        }
        const qorb::ZEdge& crossed = mesh.GetE(E[at(idx)]);
        const int next = crossed.GetFIdx(0) != face ? crossed.GetFIdx(0) : crossed.GetFIdx(1);
        if (!seen(next)) {
            // The outline (the next face is turned away) or an open border: the line ends on that edge.
            end = q;
            ended = true;
            break;
        }
        // Round the whole section without getting there.
        if (next == fixedFace) return false;
        if (!ipts.empty()) ifs.push_back(face);
        ipts.push_back(q);
        edges.push_back(E[at(idx)]);
        cur = q;
        face = next;
        idx += step;
    }
    if (!ended || (end - fixed).GetLength() < 0.001) return false;
    // A target that claims no plane line to it and yet lies on the section's surface must be near.
    if (onTarget && (target - fixed).GetLength() > 1.5 * mesh.ComputeAverageEdgeLength()) return false;

    C3DLine line;
    line.cpt[0] = fixed;
    line.cf[0] = fixedFace;
    line.cpt[1] = end;
    line.cf[1] = face;
    line.ipts = ipts;
    line.edges = edges;
    line.ifs = ifs;
    line.norm = n;
    line.type = kind;
    line.layer = layer ? *layer : m_pDoc->GetCurLayerId();
    if (fixedLast) line.ReverseCline();
    line.CalulateBaryCenterCoorOfPoints(mesh);
    qorb::CSeamLine& net = model->GetCutLine();
    line.id = net.GetNewId();
    net.ComputeInterPointsWith(line, &mesh, true);
    if (net.IsInterDartorTuck(line)) return false;
    net.AddCLine(line);
    net.SetLinesChangedFlag();

    outFace = face;
    pathPts.push_back(fixed);
    pathFaces.push_back(fixedFace);
    for (unsigned k = 0; k < ipts.size(); ++k) {
        pathPts.push_back(ipts[k]);
        pathFaces.push_back(k < ifs.size() ? ifs[k] : face);
    }
    pathPts.push_back(end);
    pathFaces.push_back(face);
    return true;
}
