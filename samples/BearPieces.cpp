// The records a piece cut from the model keeps, made with the system's own operations where it has
// them: each vertex's model vertex and its place on the model, the piece's own copy of each line
// along its border (its father the model's line), and the trace of each in the piece's mesh, from
// which the outline splines are made.
#include <algorithm>
#include <string>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

// One step along the piece's border: the edge from a vertex to the next, the face it bounds and the
// model line it runs along.
struct Step {
    int from, to, edge, face, line;
};

// The border loops of the piece, each turning as its faces do (the face on the left).
std::string BorderLoops(const qorb::CToyMesh& t, const SeamMesh& split, const std::vector<int>& vertexOf,
                        std::vector<std::vector<Step>>& loops) {
    std::vector<int> next(size_t(t.GetVSize()), -1);
    std::vector<Step> out(size_t(t.GetVSize()));
    for (int e = 0; e < t.GetESize(); ++e) {
        const qorb::ZEdge& E = t.GetE(e);
        if (E.GetAdjFCount() != 1) continue;
        const int f = E.GetFIdx(0) != -1 ? E.GetFIdx(0) : E.GetFIdx(1);
        const qorb::ZFace& F = t.GetF(f);
        // The edge's direction in its face.
        int a = E.p(0), b = E.p(1);
        const int at = F.CornerOf(a);
        if (F.GetIndex((at + 1) % 3) != b) std::swap(a, b);
        const int line = split.SeamOf(vertexOf[size_t(a)], vertexOf[size_t(b)]);
        if (line < 0) return "a border of the piece follows no cut line";
        if (next[size_t(a)] != -1) return "the piece's border passes a vertex twice";
        next[size_t(a)] = b;
        out[size_t(a)] = {a, b, e, f, line};
    }
    std::vector<bool> done(next.size(), false);
    for (int v = 0; v < int(next.size()); ++v) {
        if (next[size_t(v)] < 0 || done[size_t(v)]) continue;
        std::vector<Step> loop;
        for (int u = v; !done[size_t(u)]; u = next[size_t(u)]) {
            if (next[size_t(u)] < 0) return "the piece's border does not close";
            done[size_t(u)] = true;
            loop.push_back(out[size_t(u)]);
        }
        loops.push_back(loop);
    }
    return {};
}

// The piece's own line along the run of border steps: through the run's vertices, each stretch in
// the face of its edge, with the model line's kind, layer and plane, descended from it.
qorb::C3DLine OwnLine(const qorb::CToyMesh& t, const std::vector<Step>& run, const qorb::C3DLine& father, int id) {
    qorb::C3DLine l;
    l.type = father.type;
    l.layer = father.layer;
    l.norm = father.norm;
    l.fatherId = father.id;
    l.id = id;
    l.cpt[0] = t.GetV(run.front().from).Co3d();
    l.cpt[1] = t.GetV(run.back().to).Co3d();
    l.cf[0] = run.front().face;
    l.cf[1] = run.back().face;
    for (size_t k = 0; k + 1 < run.size(); ++k) {
        l.ipts.push_back(t.GetV(run[k].to).Co3d());
        l.edges.push_back(run[k].edge);
        if (k + 2 < run.size()) l.ifs.push_back(run[k + 1].face);
    }
    l.CalulateBaryCenterCoorOfPoints(t);
    return l;
}

}  // namespace

std::string MakePieceRecords(qorb::CToyMesh& t, const SeamMesh& split, const std::vector<int>& vertexOf,
                             qorb::ZBaseMesh& model, const qorb::CSeamLine& lines) {
    t.m_bUnwrapped = true;
    // Normals as a design read gives them, so that what is saved reads back the same.
    t.CreateEdgeInfoOfMesh();
    t.ComputeNormals(false, true);
    t.DetectAndAdjustNormal(false, nullptr);
    t.SetBoundaryFlag(0, 0, 0);
    t.Initialize2DNormal();

    t.m_Ntoo.clear();
    for (int v : vertexOf) t.m_Ntoo.push_back(split.modelVertex[size_t(v)]);
    qorb::CNewMesh(t).BuildRelationBetweenUnwrappedAndOriginalMeshes(&model);

    std::vector<std::vector<Step>> loops;
    if (std::string e = BorderLoops(t, split, vertexOf, loops); !e.empty()) return e;
    qorb::CSeamLine& own = t.Get3DCline();
    own.clines.clear();
    for (std::vector<Step>& loop : loops) {
        // Runs of one line each, from the run of the network's first line, so that two pieces sewn
        // along several lines list them from the same one. A loop along a single line starts where
        // the line does.
        size_t start = loop.size();
        for (size_t k = 0; k < loop.size(); ++k)
            if (loop[k].line != loop[(k + loop.size() - 1) % loop.size()].line &&
                (start == loop.size() || loop[k].line < loop[start].line))
                start = k;
        if (start == loop.size()) {
            const Pnt3 begin = lines.GetCLine(unsigned(loop[0].line)).cpt[0];
            start = 0;
            for (size_t k = 1; k < loop.size(); ++k)
                if ((t.GetV(loop[k].from).Co3d() - begin).GetLength() < (t.GetV(loop[start].from).Co3d() - begin).GetLength())
                    start = k;
        }
        std::rotate(loop.begin(), loop.begin() + long(start), loop.end());
        for (size_t k = 0; k < loop.size();) {
            size_t end = k;
            while (end < loop.size() && loop[end].line == loop[k].line) ++end;
            const std::vector<Step> run(loop.begin() + long(k), loop.begin() + long(end));
            own.AddCLine(OwnLine(t, run, lines.GetCLine(unsigned(run[0].line)), own.GetNewId()));
            k = end;
        }
    }
    KeepIdsAsRead(own);
    t.GetOri3DCline() = own;

    // The traces of the piece's lines in its mesh, as the re-meshing leaves them.
    qorb::cvector<int> modelFace;
    for (int f = 0; f < t.GetFSize(); ++f) modelFace.push_back(t.GetF(f).sourceFaceId);
    qorb::CNewMesh(t).GetInfoClineInRemesh(own, modelFace);
    if (t.m_ClineInfo2D.size() != own.GetCLineSize()) return "a line along the border has no trace";
    for (unsigned i = 0; i < own.GetCLineSize(); ++i)
        if (t.m_ClineInfo2D[i].clineId != own.GetCLine(i).fatherId) return "a trace names another line";
    return {};
}

}  // namespace bear
