// Re-meshing: the points the cut lines make on and inside the faces of the piece, with the copies
// of the points of the lines the piece is split along.
#include <algorithm>

#include "core/flatten/CNewMesh.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

void CNewMesh::FillFacePoints(const CSeamLine& net) {
    const int V = GetVSize(), F = GetFSize();
    facePoints.clear();
    facePoints.resize(unsigned(F));
    for (int f = 0; f < F; ++f) facePoints[unsigned(f)].face = f;
    pointPositions.clear();
    for (int v = 0; v < V; ++v) pointPositions.push_back(GetV(v).Co3d());
    duplicatedOriginals.clear();
    duplicateFirstCopies.clear();

    // Each placed point: its id, position, edge, line and the faces holding it.
    struct Placed {
        int id, edge, line, faces[2];
        Pnt3 position;
        bool split;
    };
    cvector<Placed> placed;
    int next = V;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        if (l.type == C3DLine::kBoundary) continue;
        const bool split = l.type == C3DLine::kDart || l.type == C3DLine::kSuper || l.type == C3DLine::kInnerDart ||
                           l.type == C3DLine::kTuck;
        const int n = std::min(l.GetedgesCount(), l.GetiptCount());
        auto place = [&](const Pnt3& p, int edge, int fa, int fb) {
            Placed q{next++, edge, int(i), {fa, fb}, p, split};
            placed.push_back(q);
        };
        const int start = l.Getcf(0), end = l.Getcf(1);
        if (start >= 0 && start < F) place(l.Getcpt(0), -1, start, -1);
        for (int k = 0; k < n; ++k) {
            const int e = l.Getedges(k);
            if (e < 0 || e >= GetESize()) continue;
            place(l.GetOneIPt(k), e, GetE(e).GetFIdx(0), GetE(e).GetFIdx(1));
        }
        if (end >= 0 && end < F) place(l.Getcpt(1), -1, end, -1);
    }
    // The copies, one each, in a block above every original.
    for (const Placed& q : placed)
        if (q.split) {
            duplicatedOriginals.push_back(q.id);
            duplicateFirstCopies.push_back(next++);
        }
    pointPositions.resize(unsigned(next));
    for (const Placed& q : placed) pointPositions[unsigned(q.id)] = q.position;
    unsigned copy = 0;
    for (const Placed& q : placed) {
        const int copyId = q.split ? duplicateFirstCopies[copy++] : -1;
        if (copyId >= 0) pointPositions[unsigned(copyId)] = q.position;
        for (int f : q.faces) {
            if (f < 0 || f >= F) continue;
            _FacePolygons& fp = facePoints[unsigned(f)];
            _IntersectionPoint p;
            p.id = q.id;
            p.position = q.position;
            p.edge = q.edge;
            p.lines.push_back(q.line);
            p.line = q.line;
            p.sideMark = q.split ? 1 : -1;
            fp.points.push_back(p);
            fp.used.push_back(false);
            if (copyId >= 0) {
                p.id = copyId;
                p.sideMark = 2;
                fp.points.push_back(p);
                fp.used.push_back(false);
            }
            fp.remesh = true;
        }
    }
}

}  // namespace qorb
