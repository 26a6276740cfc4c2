// Re-meshing: the traces of a piece's cut lines along its border edges after the piece was split
// along them, which the 2D pattern draws the lines from.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Finds, for the cut lines of a piece, the chains of border edges that now run along them, and
// appends them to m_ClineInfo2D. GetInfoClineInRemesh first groups the border faces by the faces
// they came from, then takes the lines in order: ordinary lines get at most one chain, while split
// lines go to GetSpecialClineInfo, which can record one for each start edge it finds. Both paths
// use WalkBorder to follow the border. They share faceGroups, which must be built before the first
// line is handled, and edgeUsed, through which earlier lines claim edges before later ones.
constexpr double kOneDegree = 0.017453292519943295;

// Faces outside the map give -1, which callers treat as having no group.
int MapFace(const cvector<int>& faceMap, int f) { return f >= 0 && unsigned(f) < faceMap.size() ? faceMap[f] : -1; }

}  // namespace

// Follows border edges from a vertex until reached accepts one, giving one more vertex than edges.
// The start vertex itself is not tested. False means that a used edge stopped the walk under
// abandonUsed; true also covers a walk that ran out of edges or steps, so it does not prove that
// the target was met.
template <class Reached>
bool CNewMesh::WalkBorder(int from, int first, const cvector<bool>& edgeUsed, bool abandonUsed, Reached reached,
                          cvector<int>& edgesOut, cvector<int>& verticesOut) const {
    edgesOut.clear();
    verticesOut.clear();
    verticesOut.push_back(from);
    int at = from, edge = first;
    // The step limit ends a walk round a closed border that does not meet its target.
    for (int steps = 0; steps < GetESize() && edge >= 0; ++steps) {
        if (abandonUsed && edgeUsed[edge]) return false;
        edgesOut.push_back(edge);
        at = GetE(edge).Other(at);
        verticesOut.push_back(at);
        if (reached(at)) break;
        // On along the first border edge other than the one arrived by.
        int next = -1;
        for (int e : GetV(at).AdjE())
            if (e != edge && GetE(e).IsBoundary()) {
                next = e;
                break;
            }
        edge = next;
    }
    return true;
}

void CNewMesh::GetInfoClineInRemesh(CSeamLine net, cvector<int>& faceMap) {
    cvector<bool> edgeUsed(unsigned(GetESize()), false);
    mesh->m_ClineInfo2D.clear();
    mesh->SetBoundaryFlag(0, 0, 0);
    const int F = GetFSize();

    // The border faces of the piece grouped by the faces of the mesh it came from.
    int largest = -1;
    // The groups are indexed by source face, so the largest index that lines or border faces can
    // ask for is found before sizing them.
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        largest = std::max({largest, MapFace(faceMap, l.cf[0]), MapFace(faceMap, l.cf[1])});
        for (int f : l.ifs) largest = std::max(largest, MapFace(faceMap, f));
    }
    for (int f = 0; f < F; ++f) {
        if (!GetF(f).IsBoundary()) continue;
        largest = std::max(largest, int(GetF(f).sourceFaceId));
        for (int k = 0; k < 3; ++k) largest = std::max(largest, int(GetV(GetF(f).GetIndex(k)).parentFaceId));
    }
    faceGroups.clear();
    faceGroups.resize(unsigned(largest + 1));
    for (int f = 0; f < F; ++f) {
        if (!GetF(f).IsBoundary()) continue;
        // A face joins the group of each distinct parent of its corners once: parents 7, 7, 9 put
        // it in groups 7 and 9, the second 7 being found in seen.
        int seen[3] = {-1, -1, -1};
        for (int k = 0; k < 3; ++k) {
            const int related = GetV(GetF(f).GetIndex(k)).parentFaceId;
            if (related < 0 || std::find(seen, seen + k, related) != seen + k) continue;
            seen[k] = related;
            faceGroups[related].push_back(f);
        }
    }
    auto group = [&](int face) -> const cvector<int>* {
        const int g = MapFace(faceMap, face);
        return g >= 0 && unsigned(g) < faceGroups.size() ? &faceGroups[g] : nullptr;
    };

    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        if (l.type == C3DLine::kDart || l.type == C3DLine::kSuper || l.type == C3DLine::kInnerDart ||
            l.type == C3DLine::kTuck) {
            GetSpecialClineInfo(l, edgeUsed, faceMap);
            continue;
        }
        int endVertex[2] = {-1, -1}, endEdge[2] = {-1, -1};
        for (int end = 0; end < 2; ++end) {
            const Pnt3& E = l.cpt[end];
            const cvector<int>* G = group(l.cf[end]);
            // a. The border vertices near the end.
            cvector<int> candidates;
            if (G && !G->empty()) {
                auto each = [&](auto take) {
                    for (int f : *G)
                        for (int k = 0; k < 3; ++k) {
                            const int v = GetF(f).GetIndex(k);
                            if (GetV(v).IsOnBoundary()) take(v);
                        }
                };
                each([&](int v) {
                    if ((GetV(v).Co3d() - E).GetLength() < 0.001) candidates.push_back(v);
                });
                // When no vertex lies on the end, the nearest distance is accepted if below 1,
                // together with the vertices that tie with it to 0.0001, such as coincident ones
                // on two sides of a cut.
                if (candidates.empty()) {
                    double nearest = 1e6;
                    each([&](int v) { nearest = std::min(nearest, (GetV(v).Co3d() - E).GetLength()); });
                    if (nearest < 1)
                        each([&](int v) {
                            if (std::fabs((GetV(v).Co3d() - E).GetLength() - nearest) < 0.0001) candidates.push_back(v);
                        });
                }
            } else {
                // Without a group the whole mesh is searched. Around an interior vertex faces and
                // edges are equal in number; an open fan at the border has one edge more.
                for (int v = 0; v < GetVSize(); ++v)
                    if (GetV(v).GetAdjFSize() != GetV(v).GetAdjESize() && (GetV(v).Co3d() - E).GetLength() < 0.001)
                        candidates.push_back(v);
            }
            // b. The line's direction at the end.
            Pnt3 toward = end == 0 ? l.cpt[1] : l.cpt[0];
            // Points lying on the end give no usable direction, so the first one more than 0.001
            // away is taken, counted from this end; the opposite end serves if there is none.
            const int n = int(l.ipts.size());
            for (int k = 0; k < n; ++k) {
                const Pnt3& p = l.ipts[end == 0 ? k : n - 1 - k];
                if ((p - E).GetLength() > 0.001) {
                    toward = p;
                    break;
                }
            }
            const Pnt3 dir = toward - E;
            // c. The border edge leaving a candidate most nearly along the line.
            double bound = kOneDegree, smallest = M_PI;
            for (int c : candidates) {
                for (int e : GetV(c).AdjE()) {
                    if (!GetE(e).IsBoundary() || edgeUsed[e]) continue;
                    const double angle = ComputeAngleOf2Vectors(dir, GetV(GetE(e).Other(c)).Co3d() - GetV(c).Co3d());
                    smallest = std::min(smallest, angle);
                    if (angle < bound) {
                        bound = angle;
                        endVertex[end] = c;
                        endEdge[end] = e;
                        break;
                    }
                }
            }
            // Nothing was within one degree, so the closest direction is taken without a limit.
            // For angles of 0.2 and 0.5 radians, smallest is 0.2 and the second pass picks that
            // edge.
            if (endEdge[end] == -1)
                for (int c : candidates)
                    for (int e : GetV(c).AdjE()) {
                        if (!GetE(e).IsBoundary() || edgeUsed[e]) continue;
                        const double angle = ComputeAngleOf2Vectors(dir, GetV(GetE(e).Other(c)).Co3d() - GetV(c).Co3d());
                        if (std::fabs(angle - smallest) < 0.0001) {
                            endVertex[end] = c;
                            endEdge[end] = e;
                            break;
                        }
                    }
        }
        // d. The chain of border edges between the two ends.
        if (endEdge[0] < 0 || endEdge[1] < 0 || edgeUsed[endEdge[0]] || edgeUsed[endEdge[1]]) continue;
        _clineInformIn2D record;
        // Both ends chose the same edge, so the trace is that one edge and needs no walk.
        if (endEdge[0] == endEdge[1]) {
            record.edgeIds.push_back(endEdge[0]);
            record.vertexIds.push_back(endVertex[0]);
            record.vertexIds.push_back(endVertex[1]);
        } else if (!WalkBorder(endVertex[0], endEdge[0], edgeUsed, true, [&](int v) { return v == endVertex[1]; },
                               record.edgeIds, record.vertexIds)) {
            continue;
        }
        // Edges are claimed only once the chain is accepted, so an abandoned walk leaves them free
        // for later lines.
        for (int e : record.edgeIds) edgeUsed[e] = true;
        // e. What the record says of the line.
        record.clineId = l.fatherId;
        record.type = l.type == C3DLine::kFitSpline ? 1 : l.type == C3DLine::kBoundary ? 2 : 0;
        record.lineType = 0;
        record.sortKey = l.id;
        record.spareInt = l.type;
        mesh->m_ClineInfo2D.push_back(record);
    }
}

// Records the border chains along a split line. Coincident border vertices at the start, or
// several matching edges at one vertex, each open a walk, so the two sides of a cut can have
// separate records. An end without a group or a border vertex leaves the line without records.
void CNewMesh::GetSpecialClineInfo(const C3DLine& line, cvector<bool>& edgeUsed, cvector<int>& faceMap) {
    int kind;
    if (line.type == C3DLine::kDart || line.type == C3DLine::kInnerDart)
        kind = 2;
    else if (line.type == C3DLine::kSuper)
        kind = 1;
    else if (line.type == C3DLine::kTuck)
        kind = 3;
    else
        return;
    // At each end, the unused border edges from a border vertex at the end towards the line's next point.
    cvector<IntVec2> kept[2];  // (vertex, edge)
    for (int end = 0; end < 2; ++end) {
        const Pnt3& E = line.cpt[end];
        const int g = MapFace(faceMap, line.cf[end]);
        if (g < 0 || unsigned(g) >= faceGroups.size()) return;
        cvector<int> candidates;
        for (int f : faceGroups[g])
            for (int k = 0; k < 3; ++k) {
                const int v = GetF(f).GetIndex(k);
                if (GetV(v).IsOnBoundary() && (GetV(v).Co3d() - E).GetLength() < 0.0001) candidates.push_back(v);
            }
        if (candidates.empty()) return;
        const int n = int(line.ipts.size());
        // The neighbour of this end along the line. A start edge has to lead there, which
        // separates the edges of the cut from the piece's outline meeting at the same vertex.
        const Pnt3 N = end == 0 ? (n ? line.ipts[0] : line.cpt[1]) : (n ? line.ipts[n - 1] : line.cpt[0]);
        for (int D : candidates)
            for (int e : GetV(D).AdjE()) {
                if (!GetE(e).IsBoundary() || edgeUsed[e]) continue;
                const int a = GetE(e).GetIndex(0), b = GetE(e).GetIndex(1);
                // The end of the edge away from D, told by position: if corner a lies on D, it is
                // b.
                const int far = (GetV(a).Co3d() - GetV(D).Co3d()).GetLength() < 1e-6 ? b : a;
                // The limit is on the squared distance, so 1e-8 means 1e-4 in length.
                if ((GetV(far).Co3d() - N).SquareMagnitude() > 1e-8) continue;
                // A vertex of two border faces of the group is listed twice: its edge starts one walk.
                bool again = false;
                for (const IntVec2& k : kept[end]) again = again || (k.x == D && k.y == e);
                if (!again) kept[end].push_back(IntVec2(D, e));
            }
    }
    // A walk may stop at any vertex kept for the far end, since the side it started on does not
    // say which copy it will meet.
    auto endsHere = [&](int v) {
        for (const IntVec2& k : kept[1])
            if (k.x == v) return true;
        return false;
    };
    // Start edges were gathered before this loop marks anything, so one side's walk does not
    // remove the other side's start. These walks may pass over used edges, unlike those of
    // ordinary lines.
    for (const IntVec2& start : kept[0]) {
        _clineInformIn2D record;
        WalkBorder(start.x, start.y, edgeUsed, false, endsHere, record.edgeIds, record.vertexIds);
        for (int e : record.edgeIds) edgeUsed[e] = true;
        record.clineId = line.fatherId;
        // The line's type now tells how it splits the piece, so whether it was a fitted spline is
        // read from sourceType; kind goes into lineType.
        record.type = line.sourceType == C3DLine::kFitSpline ? 1 : 0;
        record.lineType = kind;
        record.sortKey = line.id;
        record.spareInt = line.type;
        mesh->m_ClineInfo2D.push_back(record);
    }
}

}  // namespace qorb
