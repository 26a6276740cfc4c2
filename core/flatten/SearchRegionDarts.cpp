// Region search: the darts that lie inside a region, and the search that starts from a point picked on
// the mesh and grows the inside label edge by edge.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/flatten/CSearchRegion.h"
#include "core/geometry/Intersect.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Grows the inside label of a region from a picked point and finds the darts inside the result.
// GetStartClineID names the first line and its direction; UpdateInfoOfCandidateEdges works through
// the candidate edges and names the line that carries the loop on, while UpdateFlagOfVertex labels
// the ends of settled edges and floods from newly inside vertices, which adds more candidates. The
// dart searches read the vertex labels, t0, t1 and faceInside, so those must be filled first.
// lineInfo and edgeInfo are shared by both parts.
constexpr int kLoopStepLimit = 1000;

// The smaller size bounds both lists, so a crossing index below it is valid for ipts and edges
// alike.
int CrossingCount(const C3DLine& l) { return int(l.ipts.size() < l.edges.size() ? l.ipts.size() : l.edges.size()); }

bool IsLayerDart(const C3DLine& l, int layer) { return l.type == C3DLine::kDart && l.layer == layer; }

// The first crossing of the line on the edge, -1 when it does not cross it.
int CrossingOn(const C3DLine& l, int edge) {
    const int n = CrossingCount(l);
    for (int j = 0; j < n; ++j)
        if (l.edges[j] == edge) return j;
    return -1;
}

}  // namespace

// ---- relative positions on an edge ----

bool CSearchRegion::InsideByParity(int edge, int line, double r0) const {
    const ZEdge& e = mesh->GetE(edge);
    // Starts from the label of end 0 and flips at each counted line lying before r0. With end 0
    // inside and lines at 0.2 and 0.5, a point at 0.3 is outside and one at 0.7 is inside again.
    bool flag = vertexLabels[e.GetIndex(0)] == kInside;
    std::vector<int> seen;
    for (int o : edgeInfo[edge].lines) {
        if (o == line || !IsLine(o) || unsigned(o) >= lineInfo.size()) continue;
        const _LineSearchInfo& info = lineInfo[o];
        const C3DLine& l = network->GetCLine(unsigned(o));
        // Darts, tucks and border lines are not taken as separating inside from outside along an
        // edge, and a line used twice has the region on both its sides, so none of these may flip
        // the flag.
        if (!info.selected || info.useCount == 2 || l.type == C3DLine::kDart || l.type == C3DLine::kBoundary ||
            l.type == C3DLine::kTuck)
            continue;
        // A line listed twice on the edge must count once, or its two flips would cancel.
        if (std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
        seen.push_back(o);
        const int j = CrossingOn(l, edge);
        if (j < 0) continue;
        double q0, q1;
        RelativePosition(edge, l.ipts[j], q0, q1);
        if (q0 < r0) flag = !flag;
    }
    return flag;
}

bool CSearchRegion::CheckSpecialLineWithinRegion(int line) const {
    if (!IsLine(line)) return false;
    const C3DLine& l = network->GetCLine(unsigned(line));
    const int n = CrossingCount(l);
    bool inside = false;
    for (int k = 0; k < n; ++k) {
        const int g = l.edges[k];
        if (g < 0 || g >= mesh->GetESize()) return false;
        const ZEdge& e = mesh->GetE(g);
        const bool in0 = vertexLabels[e.GetIndex(0)] == kInside, in1 = vertexLabels[e.GetIndex(1)] == kInside;
        double r0, r1;
        RelativePosition(g, l.ipts[k], r0, r1);
        const _EdgeCrossInfo& info = edgeInfo[g];
        // t0 and t1 are the distances, as parts of the edge, from end 0 and end 1 to the nearest
        // line of a loop. With end 0 inside and t0 at 0.4, a crossing at 0.3 lies inside; with end
        // 0 outside, one at 0.6 does.
        inside = (!in0 && r0 > info.t0) || (in0 && r0 < info.t0) || (!in1 && r1 > info.t1) || (in1 && r1 < info.t1);
        // Once lines are listed on the edge the parity count overrules the comparison with t0 and
        // t1. One crossing outside rejects the whole line, and a line without crossings is
        // rejected too.
        if (!info.lines.empty()) {
            if (!InsideByParity(g, line, r0)) return false;
            inside = true;
        } else if (!inside) {
            return false;
        }
    }
    return inside;
}

// ---- darts ----

void CSearchRegion::SearchDartsClines() {
    if (!mesh || !network) return;
    const int lines = int(lineInfo.size() < network->GetCLineSize() ? lineInfo.size() : network->GetCLineSize());
    auto inside = [&](int f) { return IsFace(f) && faceInside[f]; };
    // The dart's end face decides, after its start face.
    auto endFaces = [&](int b) {
        const C3DLine& l = network->GetCLine(unsigned(b));
        for (int f : {l.cf[0], l.cf[1]}) {
            if (inside(f))
                Select(b);
            else
                Unselect(b);
        }
    };
    auto crossedFaces = [&](int b) {
        for (int f : network->GetCLine(unsigned(b)).ifs)
            if (!inside(f)) {
                Unselect(b);
                return;
            }
    };
    auto candidate = [&](int b) {
        return b >= 0 && b < lines && IsLayerDart(network->GetCLine(unsigned(b)), layer) && !lineInfo[b].selected;
    };

    // 1. Darts meeting the region's lines.
    cvector<int> bounding;
    // The list is fixed before any dart is selected, so darts picked in this step do not act as
    // starting lines in it; step 2 continues from them.
    for (int i = 0; i < lines; ++i)
        if (lineInfo[i].selected) bounding.push_back(i);
    for (int i : bounding)
        for (int end = 0; end < 2; ++end)
            for (int b : Links(i, end)) {
                if (!candidate(b)) continue;
                endFaces(b);
                const C3DLine& dart = network->GetCLine(unsigned(b));
                const bool crosses = CrossingCount(dart) > 0;
                if (lineInfo[b].selected) {
                    bool keep = true;
                    if (crosses) {
                        keep = CheckSpecialLineWithinRegion(b);
                    } else {
                        // A dart inside one face: the dart lines it continues into decide.
                        cvector<int> chain;
                        network->GetAllSpecialLineLinkedIdxes(b, chain, -1);
                        bool any = false, holds = false;
                        for (int c : chain)
                            if (c != b && IsLine(c) && CrossingCount(network->GetCLine(unsigned(c))) > 0) {
                                any = true;
                                if (CheckSpecialLineWithinRegion(c)) holds = true;
                            }
                        // Without crossing lines in the chain the end faces' verdict stands; with
                        // some, one inside the region is enough.
                        keep = !any || holds;
                    }
                    if (!keep) Unselect(b);
                }
                // A dart with crossings must also have the faces it passes inside. One without
                // crossings is selected after all when the region's line it meets is a border
                // line, even if the end faces refused it.
                if (crosses)
                    crossedFaces(b);
                else if (network->GetCLine(unsigned(i)).type == C3DLine::kBoundary)
                    Select(b);
            }

    // 2. Darts continuing the darts selected so far.
    for (int i = 0; i < lines; ++i) {
        if (!lineInfo[i].selected || network->GetCLine(unsigned(i)).type != C3DLine::kDart) continue;
        for (int end = 0; end < 2; ++end)
            for (int b : Links(i, end)) {
                if (!candidate(b)) continue;
                endFaces(b);
                if (CrossingCount(network->GetCLine(unsigned(b))) > 0) crossedFaces(b);
            }
    }

    SearchInnerDartsClines();
}

void CSearchRegion::SearchInnerDartsClines() {
    innerDarts.resetsize();
    if (!mesh || !network) return;
    const int lines = int(lineInfo.size() < network->GetCLineSize() ? lineInfo.size() : network->GetCLineSize());
    std::vector<char> flagged(size_t(lines), 0), found(size_t(lines), 0);
    for (int e : GetInnerEdgesIDs())
        for (int o : edgeInfo[e].lines)
            if (o >= 0 && o < lines) flagged[size_t(o)] = 1;
    auto add = [&](int o) {
        innerDarts.push_back(o);
        found[size_t(o)] = 1;
    };

    // 2. Darts crossing the inner edges, every crossing inside.
    for (int o = 0; o < lines; ++o) {
        const C3DLine& l = network->GetCLine(unsigned(o));
        if (!flagged[size_t(o)] || l.type != C3DLine::kDart || lineInfo[o].selected || CrossingCount(l) == 0) continue;
        bool all = true;
        for (int k = 0; k < CrossingCount(l) && all; ++k) {
            const int g = l.edges[k];
            if (g < 0 || g >= mesh->GetESize()) {
                all = false;
                break;
            }
            double r0, r1;
            RelativePosition(g, l.ipts[k], r0, r1);
            // t0 and t1 know only the outermost loop lines of an edge, so from three listed lines
            // on the parity count decides instead.
            if (edgeInfo[g].lines.size() < 3) {
                const ZEdge& e = mesh->GetE(g);
                const bool in0 = vertexLabels[e.GetIndex(0)] == kInside, in1 = vertexLabels[e.GetIndex(1)] == kInside;
                const _EdgeCrossInfo& info = edgeInfo[g];
                all = (!in0 && r0 > info.t0) || (in0 && r0 < info.t0) || (!in1 && r1 > info.t1) || (in1 && r1 < info.t1);
            } else {
                all = InsideByParity(g, o, r0);
            }
        }
        if (all) add(o);
    }

    // 3. Darts crossing an edge with an end outside, inside by the parity of the lines before them.
    for (int g = 0; g < mesh->GetESize(); ++g) {
        const ZEdge& e = mesh->GetE(g);
        const int L0 = vertexLabels[e.GetIndex(0)], L1 = vertexLabels[e.GetIndex(1)];
        const bool mixed = (L0 == kInside && L1 == kOutside) || (L0 == kOutside && L1 == kInside) ||
                           (L0 == kOutside && L1 == kOutside);
        if (!mixed) continue;
        for (int o : edgeInfo[g].lines) {
            if (o < 0 || o >= lines || found[size_t(o)]) continue;
            const C3DLine& l = network->GetCLine(unsigned(o));
            if (!IsLayerDart(l, layer) || CrossingCount(l) == 0) continue;
            for (int j = 0; j < CrossingCount(l); ++j) {
                if (l.edges[j] != g) continue;
                double r0, r1;
                RelativePosition(g, l.ipts[j], r0, r1);
                // One inside crossing is enough here, whereas step 2 asks it of each crossing;
                // found keeps a dart from being added twice.
                if (InsideByParity(g, o, r0)) {
                    add(o);
                    break;
                }
            }
        }
    }

    // 4. Darts continuing the darts found, at ends where only darts meet.
    for (unsigned k = 0; k < innerDarts.size(); ++k) {
        // innerDarts grows during this loop, so chains are followed to their end; found stops a
        // dart from returning, which makes the loop finish.
        const int d = innerDarts[int(k)];
        for (int end = 0; end < 2; ++end) {
            const cvector<int>& links = Links(d, end);
            bool onlyDarts = true;
            for (int o : links)
                if (o < 0 || o >= lines || !IsLayerDart(network->GetCLine(unsigned(o)), layer)) onlyDarts = false;
            if (!onlyDarts) continue;
            for (int o : links)
                if (!found[size_t(o)]) add(o);
        }
    }
}

// ---- candidate edges ----

_EdgeCrossing CSearchRegion::MakeCrossing(int line, int position, int edge, bool withSide) {
    _EdgeCrossing c;
    c.line = line;
    c.position = position;
    const Pnt3& p = network->GetCLine(unsigned(line)).ipts[position];
    // The squared distance from end 0 is enough for sorting; UpdateFlagOfVertex takes the root
    // when it needs a part of the edge.
    c.key = (p - VertexPos(mesh->GetE(edge).GetIndex(0))).SquareMagnitude();
    if (withSide) SideOf(c, edge);
    return c;
}

int CSearchRegion::SideOf(_EdgeCrossing& c, int edge) {
    // 0 means not worked out yet. The side is that of the edge's end 0, seen along the line from
    // this crossing to its next point, so end 1 counts as the opposite side.
    if (c.side != 0) return c.side;
    int face = -1;
    const Pnt3 N = GetNextAdjPtOfBoundline(c.line, c.position, 1, face);
    const Pnt3& P = network->GetCLine(unsigned(c.line)).ipts[c.position];
    c.side = CheckPointInWhichSideOfLineForSpecialCase(face, P, N, VertexPos(mesh->GetE(edge).GetIndex(0)));
    return c.side;
}

void CSearchRegion::AddCandidateEdges(const cvector<int>& ids, int sideLoop, bool anyLoop) {
    std::unordered_set<int> taken;
    for (int id : ids) {
        if (id < 0 || id >= mesh->GetESize() || edgeInfo[id].processed || !taken.insert(id).second) continue;
        CEdgeCandidate candidate;
        candidate.edge = id;
        const ZEdge& e = mesh->GetE(id);
        const double len2 = (VertexPos(e.GetIndex(1)) - VertexPos(e.GetIndex(0))).SquareMagnitude();
        // Border edges and edges shorter than 1e-6 get a candidate without crossings, which
        // UpdateInfoOfCandidateEdges passes over. This also keeps near-zero lengths out of the
        // later divisions by len2.
        if (!IsBorderEdge(id) && len2 >= 1e-12) {
            edgeInfo[id].processed = true;
            std::vector<int> seen;
            for (int o : edgeInfo[id].lines) {
                if (!Counts(o) || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
                seen.push_back(o);
                const C3DLine& l = network->GetCLine(unsigned(o));
                const _LineSearchInfo& info = lineInfo[o];
                const bool withSide = info.selected && l.type != C3DLine::kBoundary &&
                                      (anyLoop ? info.loopId >= 0 : info.loopId == sideLoop);
                for (int j = 0; j < CrossingCount(l); ++j)
                    if (l.edges[j] == id) candidate.crossings.push_back(MakeCrossing(o, j, id, withSide));
            }
            // From end 0 to end 1; the first and last loop crossings and the walks along the edge
            // depend on this order.
            std::stable_sort(candidate.crossings.begin(), candidate.crossings.end(),
                             [](const _EdgeCrossing& a, const _EdgeCrossing& b) { return a.key < b.key; });
        }
        candidateEdges.push_back(candidate);
    }
}

void CSearchRegion::AddInfoOfNewCandidateEdge(int loopId) {
    newCandidateIds.resetsize();
    const int lines = int(lineInfo.size() < network->GetCLineSize() ? lineInfo.size() : network->GetCLineSize());
    for (int i = 0; i < lines; ++i) {
        if (!lineInfo[i].selected || lineInfo[i].loopId != loopId) continue;
        for (int e : network->GetCLine(unsigned(i)).edges)
            if (e >= 0 && e < mesh->GetESize() && !edgeInfo[e].processed) newCandidateIds.push_back(e);
    }
    AddCandidateEdges(newCandidateIds, loopId, false);
}

void CSearchRegion::AddNewInnerPtsAndEdges(int vertex) {
    // The caller has already labelled this vertex inside. From it the label spreads over edges
    // that no line crosses, or only a single border line, and edges with other lines are collected
    // as candidates where the spread halts.
    vertexStack.push_back(vertex);
    newCandidateIds.resetsize();
    while (!vertexStack.empty()) {
        const int h = vertexStack.back();
        vertexStack.pop_back();
        for (int m : mesh->GetV(h).AdjE()) {
            if (IsBorderEdge(m)) continue;
            const int o = mesh->GetE(m).Other(h);
            const _EdgeCrossInfo& info = edgeInfo[m];
            if (vertexLabels[o] == kUndecided) {
                const bool onlyBorder = info.lines.size() == 1 && IsLine(info.lines[0]) &&
                                        network->GetCLine(unsigned(info.lines[0])).type == C3DLine::kBoundary;
                if (info.lines.empty() || onlyBorder) {
                    vertexLabels[o] = kInside;
                    vertexStack.push_back(o);
                } else if (!info.processed) {
                    newCandidateIds.push_back(m);
                }
            } else if (!info.processed && !info.lines.empty()) {
                newCandidateIds.push_back(m);
            }
        }
    }
    AddCandidateEdges(newCandidateIds, -1, true);
}

// Labels both ends of an edge once its crossings all belong to loops, and stores t0 and t1. With
// several crossings v0 is judged by the first loop line along the edge and v1 by the last, so
// lines in between have no say. A vertex that turns from undecided to inside starts a flood.
void CSearchRegion::UpdateFlagOfVertex(CEdgeCandidate& candidate) {
    const int g = candidate.edge;
    if (g < 0 || g >= mesh->GetESize()) return;
    const int v0 = mesh->GetE(g).GetIndex(0), v1 = mesh->GetE(g).GetIndex(1);
    const int L0 = vertexLabels[v0], L1 = vertexLabels[v1];
    const double len2 = (VertexPos(v1) - VertexPos(v0)).SquareMagnitude();
    _EdgeCrossInfo& info = edgeInfo[g];
    auto inLoop = [&](const _EdgeCrossing& c) {
        return IsLine(c.line) && lineInfo[c.line].selected && lineInfo[c.line].loopId >= 0;
    };
    auto isBorderLine = [&](int line) { return network->GetCLine(unsigned(line)).type == C3DLine::kBoundary; };
    cvector<_EdgeCrossing>& cs = candidate.crossings;
    const int n = int(cs.size());
    if (n == 1 && inLoop(cs[0])) {
        _EdgeCrossing& c = cs[0];
        if (isBorderLine(c.line)) {
            // At a border line the end lying on the border is the inside one; v1 is taken when v0
            // is not flagged.
            vertexLabels[mesh->GetV(v0).IsOnBoundary() ? v0 : v1] = kInside;
        } else {
            // With len2 of 4 and a key of 0.25 the line sits at a quarter of the edge, so t0 is
            // 0.25 and t1 0.75.
            info.t0 = std::sqrt(c.key / len2);
            info.t1 = 1 - info.t0;
            const _LineSearchInfo& li = lineInfo[c.line];
            if (li.useCount >= 2) {
                vertexLabels[v0] = vertexLabels[v1] = kInside;
            } else {
                const bool left = SideOf(c, g) == 1;
                // Direction 1 puts the region on side 1 of the line, direction -1 on the other. So
                // side 1 with direction 1 makes v0 inside and v1 outside, and side 1 with
                // direction -1 the reverse.
                const int near = li.direction == 1 ? v0 : v1, far = li.direction == 1 ? v1 : v0;
                vertexLabels[near] = left ? kInside : kOutside;
                vertexLabels[far] = left ? kOutside : kInside;
            }
        }
    } else if (n > 1) {
        int q = -1, p = -1;
        for (int k = 0; k < n; ++k)
            if (inLoop(cs[k])) {
                if (q == -1) q = k;
                p = k;
            }
        if (q != -1) {
            _EdgeCrossing& cq = cs[q];
            if (isBorderLine(cq.line)) {
                if (mesh->GetV(v0).IsOnBoundary()) vertexLabels[v0] = kInside;
            } else {
                info.t0 = std::sqrt(cq.key / len2);
                const _LineSearchInfo& li = lineInfo[cq.line];
                const int side = SideOf(cq, g);
                const bool out = (li.direction == 1 && side != 1) || (li.direction != 1 && side == 1);
                vertexLabels[v0] = li.useCount < 2 && out ? kOutside : kInside;
            }
            _EdgeCrossing& cp = cs[p];
            if (isBorderLine(cp.line)) {
                if (mesh->GetV(v1).IsOnBoundary()) vertexLabels[v1] = kInside;
            } else {
                info.t1 = 1 - std::sqrt(cp.key / len2);
                const _LineSearchInfo& li = lineInfo[cp.line];
                const int side = SideOf(cp, g);
                // The side belongs to v0 and v1 lies across the line, so the test is the reverse
                // of the one for v0.
                const bool out = (li.direction == 1 && side == 1) || (li.direction != 1 && side != 1);
                vertexLabels[v1] = li.useCount < 2 && out ? kOutside : kInside;
            }
        }
    }
    // The flood may add candidate edges and move the list: the candidate is not used after it.
    const bool spread0 = L0 == kUndecided && vertexLabels[v0] == kInside;
    const bool spread1 = L1 == kUndecided && vertexLabels[v1] == kInside;
    if (spread0) AddNewInnerPtsAndEdges(v0);
    if (spread1) AddNewInnerPtsAndEdges(v1);
}

// Finds the line that carries loop loopId on, with nextDirection as its way round, or -1 and 0
// when there is none. Candidates whose crossings are all in loops are settled and emptied; on the
// others each line of this loop marks what lies outside it and searches on its inner side. If that
// names nothing, a parity count over the edges decides.
void CSearchRegion::UpdateInfoOfCandidateEdges(int loopId, int& nextLine, int& nextDirection) {
    nextLine = -1;
    nextDirection = 0;
    if (!mesh || !network) return;
    auto loopOf = [&](int line) { return lineInfo[line].loopId; };
    auto selected = [&](int line) { return lineInfo[line].selected; };
    auto isBorderLine = [&](int line) { return network->GetCLine(unsigned(line)).type == C3DLine::kBoundary; };
    auto allInLoops = [&](unsigned ci) {
        for (const _EdgeCrossing& c : candidateEdges[int(ci)].crossings)
            if (loopOf(c.line) < 0) return false;
        return true;
    };
    // Takes an index because settling can append to candidateEdges and move its elements; a
    // reference held across the call would dangle.
    auto settle = [&](unsigned ci) {
        UpdateFlagOfVertex(candidateEdges[int(ci)]);
        candidateEdges[int(ci)].crossings.resetsize();
    };

    // The size is read anew on each turn, so candidates added by a flood are handled in the same
    // pass.
    for (unsigned ci = 0; ci < candidateEdges.size(); ++ci) {
        if (candidateEdges[int(ci)].crossings.empty()) continue;
        if (allInLoops(ci)) {
            settle(ci);
            continue;
        }
        const int g = candidateEdges[int(ci)].edge;
        cvector<_EdgeCrossing>& cs = candidateEdges[int(ci)].crossings;
        const int n = int(cs.size());
        // Walks from `from` in steps of `step` for the line that continues the region.
        auto walk = [&](int from, int step, int directionOnLeft) {
            for (int j = from; j >= 0 && j < n; j += step) {
                const int lj = cs[j].line;
                if (loopOf(lj) == -1) {
                    // The first line found is kept; later free lines are passed by and keep their
                    // loop id of -1.
                    if (nextDirection != 0) continue;
                    nextLine = lj;
                    if (isBorderLine(lj))
                        nextDirection = GetDirectionOfBoundaryline(network->GetCLine(unsigned(lj)));
                    else
                        nextDirection = SideOf(cs[j], g) == 1 ? directionOnLeft : -directionOnLeft;
                    return;
                }
                if (!selected(lj)) continue;
                if (loopOf(lj) == loopId) return;
                // Another loop's line is stepped over with its partner across the region.
                if (lineInfo[lj].useCount >= 2) continue;
                // The partner is the next line of that loop with the opposite side: a line with
                // side 1 pairs with one of side -1. The walk goes on behind it, past the area the
                // other loop encloses.
                const int side = SideOf(cs[j], g);
                for (int k = j + step; k >= 0 && k < n; k += step) {
                    const int lk = cs[k].line;
                    if (selected(lk) && loopOf(lk) == loopOf(lj) && SideOf(cs[k], g) == -side) {
                        j = k;
                        break;
                    }
                }
            }
        };
        for (int i = 0; i < n; ++i) {
            const int line = cs[i].line;
            if (isBorderLine(line) || !selected(line) || loopOf(line) != loopId) continue;
            const int s = SideOf(cs[i], g), d = lineInfo[line].direction;
            const bool once = lineInfo[line].useCount == 1;
            // Equal side and direction mean that end 0 is on the region's side, so step 1, towards
            // end 1, leads out of the region and the opposite step leads in. A side of 0 fits
            // neither and is skipped.
            const int step = s == d ? 1 : -1;
            if (s != d && s != -d) continue;
            if (once)
                for (int j = i + step; j >= 0 && j < n; j += step) {
                    const int lj = cs[j].line;
                    if (selected(lj) && loopOf(lj) >= 0) break;
                    // Free lines between this line and the next loop line on the outside are given
                    // the loop id though they are not selected. That takes them out of the search
                    // and lets the edge be settled.
                    if (loopOf(lj) == -1) lineInfo[lj].loopId = loopId;
                }
            // The next line has the region on its side facing line i. If end 0 is inside, the walk
            // runs towards end 0, so a line with end 0 on side 1 has the region on its other side
            // and gets direction -1.
            walk(i - step, -step, s == d ? -1 : 1);
        }
        if (allInLoops(ci)) settle(ci);
    }
    if (nextLine != -1 || nextDirection != 0) return;

    // No crossing settled it: the line is chosen by the parity of the loop's lines along the edges.
    enum Case { none, fromInsideEnd1, fromInsideEnd0, bothOutside };
    int pickEdge = -1, pickCrossing = -1, border = -1;
    Case pickCase = none;
    // A pick with both ends outside is only provisional: the search goes on, and a later pick
    // replaces it.
    for (unsigned ci = 0; ci < candidateEdges.size() && (pickCase == none || pickCase == bothOutside); ++ci) {
        const cvector<_EdgeCrossing>& cs = candidateEdges[int(ci)].crossings;
        if (cs.empty()) continue;
        const ZEdge& e = mesh->GetE(candidateEdges[int(ci)].edge);
        const int L0 = vertexLabels[e.GetIndex(0)], L1 = vertexLabels[e.GetIndex(1)];
        Case c;
        if (L0 != kInside && L1 == kInside)
            c = fromInsideEnd1;
        else if (L0 == kInside)
            c = fromInsideEnd0;
        else if (L0 == kOutside && L1 == kOutside)
            c = bothOutside;
        else
            continue;
        const int n = int(cs.size());
        const bool backward = c == fromInsideEnd1;
        // flag tells whether the place reached is inside. It starts true at an inside end, where
        // the walk begins, and false when both ends are outside; then a loop line must be crossed
        // before a free line can be picked.
        bool flag = c != bothOutside;
        for (int k = 0; k < n; ++k) {
            const int j = backward ? n - 1 - k : k;
            const int lj = cs[j].line;
            if (isBorderLine(lj)) border = lj;
            if (selected(lj) && loopOf(lj) == loopId && lineInfo[lj].useCount <= 1) {
                flag = !flag;
                continue;
            }
            if (loopOf(lj) == -1 && flag) {
                pickEdge = int(ci);
                pickCrossing = j;
                pickCase = c;
                break;
            }
        }
    }
    if (pickCase == none) {
        if (border != -1) {
            nextLine = border;
            nextDirection = GetDirectionOfBoundaryline(network->GetCLine(unsigned(border)));
        }
        return;
    }
    _EdgeCrossing& cr = candidateEdges[pickEdge].crossings[pickCrossing];
    const int g = candidateEdges[pickEdge].edge;
    nextLine = cr.line;
    const C3DLine& l = network->GetCLine(unsigned(cr.line));
    if (l.type == C3DLine::kBoundary) {
        nextDirection = GetDirectionOfBoundaryline(l);
        return;
    }
    const int v = pickCase == fromInsideEnd1 ? mesh->GetE(g).GetIndex(1) : mesh->GetE(g).GetIndex(0);
    int face = -1;
    const Pnt3 N = GetNextAdjPtOfBoundline(cr.line, cr.position, 1, face);
    const int t = CheckPointInWhichSideOfLineForSpecialCase(face, l.ipts[cr.position], N, VertexPos(v));
    if (pickCase == bothOutside) {
        // End 0 is outside here, so the region takes the side opposite to it.
        nextDirection = t == 1 ? -1 : 1;
        return;
    }
    nextDirection = t == 1 ? 1 : -1;
    // side is stored for end 0, so a result measured at end 1 is turned round.
    if (cr.side == 0) cr.side = pickCase == fromInsideEnd1 ? -t : t;
}

// ---- the search from a picked point ----

int CSearchRegion::GetStartClineID(const Pnt3& point, int face, int& edge, int& direction) {
    edge = -1;
    direction = 0;
    auto nothing = [&]() {
        edge = direction = -1;
        return -1;
    };
    // The labels and the lines by face must already have been sized to this mesh; otherwise the
    // answer is -1 for line, edge and direction.
    if (!IsFace(face) || !network || vertexLabels.size() != unsigned(mesh->GetVSize()) ||
        faceLines.size() != unsigned(mesh->GetFSize()))
        return nothing();
    const ZFace& F = mesh->GetF(face);
    const Pnt3 n = FaceNormal(face);
    auto edgeOfFace = [&](int e) {
        return e == F.GetEdgeRef(0) || e == F.GetEdgeRef(1) || e == F.GetEdgeRef(2);
    };
    auto endOf = [&](int v, int e) {
        return e >= 0 && e < mesh->GetESize() && (mesh->GetE(e).GetIndex(0) == v || mesh->GetE(e).GetIndex(1) == v);
    };
    // The part of a line inside the picked face, from a to b in the line's own direction. edge is
    // the crossed edge at one of its ends, or -1 for a line that stays within the face.
    struct Stretch {
        int line = -1;
        bool single = false;
        int edge = -1;
        Pnt3 a, b;
    };
    bool flood = false;
    for (int ci = 0; ci < 3 && !flood; ++ci) {
        // The corners are tried in turn by looking along the segment from the point to the corner;
        // the first one to yield a line ends the search.
        const int cv = F.GetIndex(ci);
        const Pnt3 V = VertexPos(cv);
        bool marked = false, won = false;
        double best = 1e8;
        Stretch win;
        const _IdListPair& touching = faceLines[face];
        for (unsigned t = 0; t < touching.lines.size(); ++t) {
            const int li = touching.lines[int(t)];
            if (!Counts(li)) continue;
            const C3DLine& l = network->GetCLine(unsigned(li));
            const int cn = CrossingCount(l);
            cvector<Stretch> stretches;
            if (l.cf[0] == face && l.cf[1] == face && cn == 0) {
                stretches.push_back({li, true, -1, l.cpt[0], l.cpt[1]});
            } else if (cn > 0) {
                // A line may give several stretches: one at its start, one at its end, and one for
                // each pair of consecutive crossings that both lie on edges of this face.
                if (l.cf[0] == face) stretches.push_back({li, false, l.edges[0], l.cpt[0], l.ipts[0]});
                if (l.cf[1] == face) stretches.push_back({li, false, l.edges[cn - 1], l.ipts[cn - 1], l.cpt[1]});
                for (int k = 1; k < cn; ++k)
                    if (edgeOfFace(l.edges[k - 1]) && edgeOfFace(l.edges[k]))
                        stretches.push_back({li, false, l.edges[k - 1], l.ipts[k - 1], l.ipts[k]});
            }
            for (const Stretch& s : stretches) {
                const bool degenerate =
                    (point - V).GetLength() < 0.00001 || (s.a - s.b).GetLength() < 0.00001 ||
                    (!s.single && ((s.a - V).GetLength() < 0.00001 || (s.b - V).GetLength() < 0.00001));
                // Points that nearly coincide make the intersection unreliable, so the corner is
                // given up unless a nearer clear hit follows.
                if (degenerate) {
                    marked = true;
                    continue;
                }
                if (!Is2LinesIntersectOnFace(point, V, s.a, s.b, n)) continue;
                // The plane holds the stretch and stands upright on the face, so X is where the
                // segment to the corner meets the stretch. The hit nearest to the point wins, as
                // no other hit lies between it and the point.
                const Pnt3 X = GetLineFaceIntersectPnt(point, V, s.a, n.Cross(s.b - s.a));
                const double d = (X - point).GetLength();
                if (d < best) {
                    best = d;
                    win = s;
                    won = true;
                    marked = false;
                }
            }
        }
        if (marked) continue;
        if (won && win.single) {
            // A line closed inside this face: the loop it belongs to gives the line with crossings.
            const C3DLine& l = network->GetCLine(unsigned(win.line));
            // The point's side gives the direction, which keeps the point on the inner side while
            // the loop is followed.
            int d = CheckPointInWhichSideOfLine(face, l.cpt[0], l.cpt[1], point);
            int current = win.line, reached = -1;
            for (int steps = 0; steps < kLoopStepLimit; ++steps) {
                int next = 0;
                current = GetNextAdjBoundline(current, d, next);
                if (current == -1) return -1;
                d = next;
                // The loop has closed without reaching a line with crossings: the line is returned
                // with edge -1 and direction 0.
                if (current == win.line) return win.line;
                if (CrossingCount(network->GetCLine(unsigned(current))) > 0) {
                    reached = current;
                    break;
                }
            }
            if (reached == -1) return nothing();
            const C3DLine& r = network->GetCLine(unsigned(reached));
            const int g = d == 1 ? r.edges[0] : r.edges[CrossingCount(r) - 1];
            if (!endOf(cv, g)) continue;
            edge = g;
            direction = d;
            return reached;
        }
        if (won) {
            if (!endOf(cv, win.edge) || (win.b - win.a).GetLength() < 0.0001) continue;
            edge = win.edge;
            // The corner lies across the line from the point, so its side is negated to get the
            // point's.
            direction = -CheckPointInWhichSideOfLine(face, win.a, win.b, V);
            return win.line;
        }
        // No stretch between the point and the corner: the crossing on the corner's edge nearest to it.
        int g = -1;
        for (int k = 0; k < 3 && g == -1; ++k) {
            const int e = F.GetEdgeRef(k);
            if (endOf(cv, e) && !edgeInfo[e].lines.empty()) g = e;
        }
        if (g == -1) continue;
        double nearest = 1e10;
        int foundLine = -1, foundDir = 0;
        bool bad = false;
        std::vector<int> seen;
        for (int o : edgeInfo[g].lines) {
            if (!Counts(o) || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
            seen.push_back(o);
            const C3DLine& l = network->GetCLine(unsigned(o));
            const int cn = CrossingCount(l);
            for (int j = 0; j < cn; ++j) {
                if (l.edges[j] != g) continue;
                const Pnt3& P = l.ipts[j];
                const double d = (P - V).GetLength();
                if (d >= nearest) continue;
                nearest = d;
                foundLine = o;
                Pnt3 a = P, b = P;
                // Two points along the line are needed to tell the corner's side. The first
                // crossing is paired with the line's start, the last with its end, and one between
                // with the next crossing, or the previous one if the next is within 1e-4.
                if (j == 0) {
                    a = l.cpt[0];
                } else if (j == cn - 1) {
                    b = l.cpt[1];
                } else if ((P - l.ipts[j + 1]).GetLength() < 0.0001) {
                    a = l.ipts[j - 1];
                } else {
                    b = l.ipts[j + 1];
                }
                if ((b - a).GetLength() < 0.00001 || (a - V).GetLength() < 0.00001 || (b - V).GetLength() < 0.00001)
                    bad = true;
                // No stretch separates the point from the corner, so the corner's side is used as
                // it is.
                foundDir = CheckPointInWhichSideOfLine(face, a, b, V);
            }
        }
        if (foundLine == -1) {
            // The corner's edge has no counted line either, so there is no boundary close by and
            // the label has to be grown.
            flood = true;
            break;
        }
        if (bad) continue;
        edge = g;
        direction = foundDir;
        return foundLine;
    }

    // Nothing near the point: grow the inside from the face's first corner up to the lines.
    const int first = F.GetIndex(0);
    vertexLabels[first] = kInside;
    AddNewInnerPtsAndEdges(first);
    if (candidateEdges.empty()) return nothing();
    CEdgeCandidate& c = candidateEdges[0];
    const int v0 = mesh->GetE(c.edge).GetIndex(0), v1 = mesh->GetE(c.edge).GetIndex(1);
    const bool in0 = vertexLabels[v0] == kInside, in1 = vertexLabels[v1] == kInside;
    if ((!in0 && !in1) || c.crossings.empty()) return nothing();
    // Crossings are sorted from end 0, so the one nearest to the inside end is the first or the
    // last.
    _EdgeCrossing& cr = in0 ? c.crossings[0] : c.crossings.back();
    const int insideEnd = in0 ? v0 : v1;
    edge = c.edge;
    const C3DLine& l = network->GetCLine(unsigned(cr.line));
    if (l.type == C3DLine::kBoundary) {
        direction = GetDirectionOfBoundaryline(l);
        return cr.line;
    }
    int nextFace = -1;
    const Pnt3 N = GetNextAdjPtOfBoundline(cr.line, cr.position, 1, nextFace);
    const int t = CheckPointInWhichSideOfLineForSpecialCase(nextFace, l.ipts[cr.position], N, VertexPos(insideEnd));
    direction = t == 1 ? 1 : -1;
    if (cr.side == 0) cr.side = in0 ? t : -t;
    return cr.line;
}

}  // namespace qorb
