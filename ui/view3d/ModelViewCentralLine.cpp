// The centre line: the section of the model with its symmetry plane as cut lines flagged as centre
// lines (three per closed loop, one per open section), and the display-only symmetry line.
#include <cmath>
#include <vector>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// A line from the section's points i .. j (cyclic stretches are given unrolled by the caller): its
// ends at a and b in faces fa and fb, the points strictly between on their edges.
C3DLine SectionLine(const Pnt3& a, int fa, const Pnt3& b, int fb, const cvector<Pnt3>& pts, const cvector<int>& edges,
                    const cvector<int>& faces, unsigned from, unsigned to) {
    C3DLine line;
    line.cpt[0] = a;
    line.cpt[1] = b;
    line.cf[0] = fa;
    line.cf[1] = fb;
    for (unsigned i = from; i <= to; ++i) {
        line.ipts.push_back(pts[i]);
        line.edges.push_back(edges[i]);
        if (i < to) line.ifs.push_back(faces[i]);
    }
    return line;
}

}  // namespace

bool CModelView::TraceCentralLoop(const Pnt3& seed, int seedFace, const Pnt3& N, const Pnt3& P, int layer,
                                  cvector<int>& faces) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    if (seedFace < 0 || seedFace >= mesh.GetFSize()) return false;
    const qorb::ZFace& F = mesh.GetF(seedFace);
    double w[3] = {0, 0, 0};
    mesh.Get3DBaryInfo(seed, seedFace, w[0], w[1], w[2]);
    for (double& c : w)
        if (std::fabs(c) < 0.001) c = 0.001;
    const double sum = w[0] + w[1] + w[2];
    Pnt3 start = (mesh.GetV(F.p(0)).Co3d() * w[0] + mesh.GetV(F.p(1)).Co3d() * w[1] + mesh.GetV(F.p(2)).Co3d() * w[2]) * (1.0 / sum);
    // Back onto the plane: pulling the seed inside its face must not move the section.
    const double nn = N.SquareMagnitude();
    if (nn > 0) start = start - N * ((start - P).dotmultiple(N) / nn);

    cvector<Pnt3> pts;
    cvector<int> edges;
    if (!mesh.IntersectMeshWithPlane(start, seedFace, N, pts, edges, false) || pts.size() < 2 ||
        edges.size() != pts.size())
        return false;
    // The face between each two consecutive crossings.
    cvector<int> between;
    for (unsigned i = 0; i + 1 < edges.size(); ++i) {
        const qorb::ZEdge &a = mesh.GetE(edges[i]), &b = mesh.GetE(edges[i + 1]);
        int f = -1;
        for (int s = 0; s < 2 && f < 0; ++s)
            for (int t = 0; t < 2; ++t)
                if (a.GetFIdx(s) != -1 && a.GetFIdx(s) == b.GetFIdx(t)) f = a.GetFIdx(s);
        if (f < 0) return false;
        between.push_back(f);
    }
    faces = between;

    qorb::CSeamLine& net = model->GetCutLine();
    auto add = [&](C3DLine line, int type, int lineLayer) {
        line.id = net.GetNewId();
        line.type = type;
        line.layer = lineLayer;
        line.symLine = true;
        if (lineLayer >= 0) net.ComputeInterPointsWith(line, &mesh, true);
        net.clines.push_back(line);
        net.SetLinesChangedFlag();
        if (lineLayer >= 0) StageNewLine(net.clines.back());
    };

    const bool closed = edges[0] == edges[edges.size() - 1];
    const unsigned n = pts.size();
    if (!closed || layer < 0) {
        // One line over every point; a closed loop starts and ends in its first face.
        Pnt3 a = pts[0], b = pts[n - 1];
        int fa = between[0], fb = between[between.size() - 1];
        unsigned from = 1, to = n - 2;
        if (closed) {
            a = b = (pts[0] + pts[1]) * 0.5;
            fa = fb = between[0];
            from = 1;
            to = n - 1;
        }
        C3DLine line = from <= to ? SectionLine(a, fa, b, fb, pts, edges, between, from, to) : C3DLine();
        if (from > to) {
            line.cpt[0] = a;
            line.cpt[1] = b;
            line.cf[0] = fa;
            line.cf[1] = fb;
        }
        add(line, layer < 0 ? C3DLine::kCentral : C3DLine::kCuttingLine, layer);
        return true;
    }
    // A closed loop: points 0 .. n-2 are the loop's crossings (the last repeats the first); it is cut
    // into three lines at the middles of the segments after the first and second third.
    const unsigned m = n - 1;
    if (m + 1 <= 3) return true;
    const unsigned c = m / 3;
    const Pnt3 M0 = (pts[0] + pts[1]) * 0.5;
    const Pnt3 M1 = (pts[c] + pts[c + 1]) * 0.5;
    const Pnt3 M2 = (pts[2 * c] + pts[(2 * c + 1) % m]) * 0.5;
    // The crossings unrolled once round so that the last stretch runs on from 2c + 1 to m (= 0).
    cvector<Pnt3> P2 = pts;
    cvector<int> E2 = edges;
    cvector<int> F2 = between;
    F2.push_back(between[0]);
    add(SectionLine(M0, between[0], M1, between[c], P2, E2, F2, 1, c), C3DLine::kCuttingLine, layer);
    add(SectionLine(M1, between[c], M2, between[2 * c], P2, E2, F2, c + 1, 2 * c), C3DLine::kCuttingLine, layer);
    add(SectionLine(M2, between[2 * c], M0, between[0], P2, E2, F2, 2 * c + 1, m), C3DLine::kCuttingLine, layer);
    return true;
}

bool CModelView::DrawCentralLine(const Pnt3& P, const Pnt3& N, int layer) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    model->BackupCutlines();
    _PendingUndo& pending = doc->State().m_Pending;
    const unsigned pendingLines = pending.cutlines.lines.size();
    const unsigned notchFrom = pending.notchPieces.size();

    qorb::CSeamLine& net = model->GetCutLine();
    if (layer == -1) {
        unsigned to = 0;
        for (unsigned i = 0; i < net.clines.size(); ++i) {
            const C3DLine& l = net.clines[i];
            if (l.layer == -1 && l.symLine) continue;
            if (to != i) net.clines[to] = std::move(net.clines[i]);
            ++to;
        }
        if (to != net.clines.size()) {
            net.clines.resize(to);
            net.SetLinesChangedFlag();
        }
    } else {
        // The old centre lines of the target layer go, whatever layer is current.
        cvector<int> old;
        for (unsigned i = 0; i < net.clines.size(); ++i)
            if (net.clines[i].layer == layer && net.clines[i].symLine) old.push_back(int(i));
        m_EditEngine.RemoveCLines(old, false);
    }

    // Every edge once: its crossing with the plane; the faces beside a crossed edge are candidates.
    const int nE = mesh.GetESize(), nF = mesh.GetFSize();
    std::vector<char> crossed(size_t(nE), 0), candidate(size_t(nF), 0);
    std::vector<Pnt3> at(static_cast<size_t>(nE));
    for (int e = 0; e < nE; ++e) {
        const qorb::ZEdge& E = mesh.GetE(e);
        const Pnt3 &A = mesh.GetV(E.p(0)).Co3d(), &B = mesh.GetV(E.p(1)).Co3d();
        const double dA = (A - P).dotmultiple(N), dB = (B - P).dotmultiple(N);
        if (dA * dB > 0 || std::fabs(dA) + std::fabs(dB) <= 1e-6) continue;
        crossed[size_t(e)] = 1;
        at[size_t(e)] = A + (B - A) * (std::fabs(dA) / (std::fabs(dA) + std::fabs(dB)));
        for (int s = 0; s < 2; ++s)
            if (const int f = E.GetFIdx(s); f >= 0 && f < nF) candidate[size_t(f)] = 1;
    }

    auto fail = [&] {
        model->ReplaceCutLineWithBackup();
        if (pending.cutlines.lines.size() > pendingLines) {
            pending.cutlines.lines.resize(pendingLines);
            pending.cutlines.lineKinds.resize(pendingLines);
        }
        m_EditEngine.RestoreNotchBackup(notchFrom);
        return false;
    };
    for (int f = 0; f < nF; ++f) {
        if (!candidate[size_t(f)]) continue;
        candidate[size_t(f)] = 0;
        const qorb::ZFace& F = mesh.GetF(f);
        int two[2], k = 0;
        for (int s = 0; s < 3 && k < 2; ++s)
            if (const int e = F.GetEdgeRef(s); e >= 0 && e < nE && crossed[size_t(e)]) two[k++] = e;
        if (k < 2) continue;
        const Pnt3 seed = (at[size_t(two[0])] + at[size_t(two[1])]) * 0.5;
        cvector<int> loopFaces;
        if (!TraceCentralLoop(seed, f, N, P, layer, loopFaces)) return fail();
        for (int lf : loopFaces) {
            if (lf < 0 || lf >= nF) continue;
            for (int c = 0; c < 3; ++c)
                for (int g : mesh.GetV(mesh.GetF(lf).p(c)).AdjF())
                    if (g >= 0 && g < nF) candidate[size_t(g)] = 0;
        }
    }
    return true;
}

void CModelView::OnDrawCentralline() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return;
    const Pnt3 N = m_nSymAxis == 1 ? Pnt3(1, 0, 0) : m_nSymAxis == 2 ? Pnt3(0, 1, 0) : Pnt3(0, 0, 1);
    // One step for the lines replaced and made; none when nothing changed.
    const unsigned before = doc->State().m_Pending.cutlines.lines.size();
    if (DrawCentralLine(m_SymPos, N, 0) && doc->State().m_Pending.cutlines.lines.size() != before)
        m_EditEngine.RecordCutlineStep();
}

void CModelView::OnShowSymPlane() {
    m_bShowSymPlane = !m_bShowSymPlane;
    if (m_bShowSymPlane && GetModel()) {
        const Pnt3 N = m_nSymAxis == 1 ? Pnt3(1, 0, 0) : m_nSymAxis == 2 ? Pnt3(0, 1, 0) : Pnt3(0, 0, 1);
        DrawCentralLine(Pnt3(0, 0, 0), N, -1);
    }
    Render();
}
