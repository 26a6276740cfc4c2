// Region search: the loops of cut lines that bound a region, the use counts of their lines, the lines
// two regions share, and the labels of the vertices and faces inside.
#include <cmath>
#include <utility>
#include <vector>

#include "core/flatten/CSearchRegion.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/geometry/Distance.h"
#include "core/geometry/Polyline.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

namespace {

constexpr int kLoopStepLimit = 1000;
constexpr double kJunctionReach = 0.1;  // how near a linked line's end must come to the junction

}  // namespace

int CSearchRegion::GetNextAdjBoundline(int line, int direction, int& nextDirection) {
    if (!IsLine(line)) return -1;
    const C3DLine& l = network->GetCLine(unsigned(line));
    const int end = direction == 1 ? 1 : 0;
    const Pnt3 J = l.cpt[end];
    const int F = l.cf[end];
    const cvector<int>& links = Links(line, end);
    int counted = 0, only = -1;
    for (int o : links)
        if (Counts(o)) {
            ++counted;
            only = o;
        }
    if (counted == 0) return -1;
    // The way a linked line leaves the junction, when one of its ends is there.
    auto leaving = [&](int o, int& d) {
        const C3DLine& m = network->GetCLine(unsigned(o));
        const double s = (m.cpt[0] - J).GetLength(), e = (m.cpt[1] - J).GetLength();
        if (s >= kJunctionReach && e >= kJunctionReach) return false;
        d = s < e ? 1 : -1;
        return true;
    };
    if (counted == 1) {
        int d = 0;
        if (!leaving(only, d)) return -1;
        nextDirection = d;
        return only;
    }
    // The point before the junction on the incoming line.
    Pnt3 R = direction == 1 ? l.cpt[0] : l.cpt[1];
    const int n = int(l.ipts.size());
    if (direction == 1) {
        for (int k = n - 1; k >= 0; --k)
            if ((l.ipts[k] - J).GetLength() >= 0.0001) {
                R = l.ipts[k];
                break;
            }
    } else {
        for (int k = 0; k < n; ++k)
            if ((l.ipts[k] - J).GetLength() >= 0.0001) {
                R = l.ipts[k];
                break;
            }
    }
    // The smallest turn, counted about the face normal from the incoming direction.
    double best = 1e6;
    int chosen = -1, chosenDir = 0;
    for (int o : links) {
        int d = 0;
        if (!Counts(o) || !leaving(o, d)) continue;
        int face = -1;
        const Pnt3 P = GetNextAdjPtOfBoundline(o, -1, d, face);
        double angle = ComputeAngleOf2Vectors(R - J, P - J);
        if (CheckPointInWhichSideOfLine(F, R, J, P) != 1) angle = 2 * M_PI - angle;
        if (angle < best) {
            best = angle;
            chosen = o;
            chosenDir = d;
        }
    }
    if (chosen != -1) nextDirection = chosenDir;
    return chosen;
}

bool CSearchRegion::GetBoundlineLoop(int line, int direction, int loopId) {
    if (!IsLine(line) || unsigned(line) >= lineInfo.size()) return false;
    auto mark = [&](int i, int d, bool first) {
        Select(i);
        _LineSearchInfo& info = lineInfo[i];
        info.visited = true;
        info.useCount = first ? 1 : info.useCount + 1;
        info.direction = d;
        info.loopId = loopId;
    };
    auto abandon = [&]() {
        for (unsigned i = 0; i < lineInfo.size(); ++i) {
            if (lineInfo[i].loopId != loopId) continue;
            AdjustInfoOfSelCline(int(i));
            lineInfo[i].visited = lineInfo[i].selected = false;
            lineInfo[i].useCount = 0;
            lineInfo[i].loopId = -1;
            lineInfo[i].order = -1;
        }
        return false;
    };
    mark(line, direction, true);

    // A closed line that no other ordinary line meets is a loop of its own.
    const C3DLine& l = network->GetCLine(unsigned(line));
    if ((l.type == C3DLine::kCuttingLine || l.type == C3DLine::kBoundary) && l.cf[0] == l.cf[1] &&
        !l.edges.empty() && (l.cpt[0] - l.cpt[1]).GetLength() < 1e-6) {
        bool linked = false;
        for (int o : Links(line, 0))
            if (IsLine(o)) {
                const int t = network->GetCLine(unsigned(o)).type;
                if (t == C3DLine::kCuttingLine || t == C3DLine::kFitSpline) linked = true;
            }
        if (!linked) return true;
    }

    int current = line, d = direction;
    for (int steps = 0;;) {
        int next = 0;
        current = GetNextAdjBoundline(current, d, next);
        if (current == -1) return false;
        if (++steps > kLoopStepLimit) return abandon();
        d = next;
        if (current == line && (d == direction || l.type == C3DLine::kBoundary)) break;
        const int other = lineInfo[current].loopId;
        if (other >= 0 && other != loopId) break;
        mark(current, d, false);
        if (lineInfo[current].useCount >= 3) return abandon();
    }
    const int met = lineInfo[current].loopId;
    if (met == -1 || met == loopId) return true;
    // The walk ran into another loop: this one gives its lines back.
    for (unsigned i = 0; i < lineInfo.size(); ++i)
        if (lineInfo[i].loopId == loopId) Unselect(int(i));
    return true;
}

bool CSearchRegion::GetNextAdjBoundlineAndDirection(int& line, int& direction, Pnt3&) const {
    line = -1;
    direction = 0;
    if (!network) return false;
    const int lines = int(network->GetCLineSize());
    auto usage = [&](int i) { return unsigned(i) < lineUsage.size() ? lineUsage[i] : 0; };
    for (int i = 0; i < lines; ++i) {
        const C3DLine& l = network->GetCLine(unsigned(i));
        if ((l.type != C3DLine::kCuttingLine && l.type != C3DLine::kFitSpline) || l.layer != layer || l.edges.empty())
            continue;
        if (usage(i) == 0) {
            line = i;
            direction = -1;
            return true;
        }
        if (usage(i) == 1) {
            line = i;
            const int before = unsigned(i) < lineDirection.size() ? lineDirection[i] : 0;
            direction = before == -1 ? 1 : -1;
            return true;
        }
    }
    for (int i = 0; i < lines; ++i) {
        const C3DLine& l = network->GetCLine(unsigned(i));
        if (l.type != C3DLine::kBoundary || l.edges.empty() || usage(i) >= 1) continue;
        const int d = GetDirectionOfBoundaryline(l);
        if (d == 0) return false;
        line = i;
        direction = d;
        return true;
    }
    return false;
}

void CSearchRegion::AdjustInfoOfSelCline(int line) {
    const int a = lineInfo[line].order;
    if (a < 0 || a >= orderCounter) return;
    for (_LineSearchInfo& info : lineInfo)
        if (info.order > a) --info.order;
    --orderCounter;
    lineInfo[line].order = -1;
}

bool CSearchRegion::UpdateMultipleSearchInfo() {
    InitializeMultipleSearchInfo();
    bool over = false;
    for (unsigned i = 0; i < lineInfo.size() && i < lineUsage.size(); ++i) {
        if (!lineInfo[i].selected) continue;
        lineDirection[i] = lineInfo[i].direction;
        lineUsage[i] += lineInfo[i].useCount;
        if (lineUsage[i] > 2) over = true;
    }
    if (!over) return true;
    for (unsigned i = 0; i < lineInfo.size() && i < lineUsage.size(); ++i)
        if (lineInfo[i].selected) lineUsage[i] -= lineInfo[i].useCount;
    return false;
}

void CSearchRegion::SearchSuperCline() {
    for (unsigned i = 0; i < lineInfo.size() && i < network->GetCLineSize(); ++i) {
        const _LineSearchInfo& info = lineInfo[i];
        if (!info.selected || info.useCount <= 1 || info.loopId < 0) continue;
        C3DLine& l = network->GetCLine(i);
        l.sourceType = l.type;
        l.type = C3DLine::kSuper;
    }
}

void CSearchRegion::SearchMultipleSuperClines() {
    superChain.resetsize();
    cvector<int> candidates;
    const int lines = int(lineInfo.size() < network->GetCLineSize() ? lineInfo.size() : network->GetCLineSize());
    for (int i = 0; i < lines; ++i) {
        if (!lineInfo[i].selected || lineInfo[i].useCount <= 1) continue;
        const int a = GetClineNumLinkingToSelCline(i, 0), b = GetClineNumLinkingToSelCline(i, 1);
        if ((a == 2 && b == 1) || (a == 1 && b == 2)) candidates.push_back(i);
    }
    if (candidates.empty() || candidates.size() % 2 != 0) return;
    // Every pair is examined, two candidates at a time.
    for (unsigned k = 0; k + 1 < candidates.size(); k += 2) {
        const int first = candidates[k], second = candidates[k + 1];
        superChain.resetsize();
        const int X = GetClineNumLinkingToSelCline(first, 0) == 2 ? 0 : 1;
        int step = GetClineIdLinkingToSelCline(first, 1 - X);
        bool kept = step != -1;
        if (kept) {
            superChain.push_back(first);
            int from = first;
            for (int guard = 0; step != second; ++guard) {
                if (guard > lines) {
                    kept = false;
                    break;
                }
                // The end of this line through which the chain came must lead back, the other on.
                int back = -1;
                if (GetClineIdLinkingToSelCline(step, 0) == from)
                    back = 0;
                else if (GetClineIdLinkingToSelCline(step, 1) == from)
                    back = 1;
                const int on = back == -1 ? -1 : GetClineIdLinkingToSelCline(step, 1 - back);
                if (on == -1) {
                    kept = false;
                    break;
                }
                superChain.push_back(step);
                from = step;
                step = on;
            }
            if (kept) superChain.push_back(second);
        }
        if (kept)
            for (int i : superChain) {
                C3DLine& l = network->GetCLine(unsigned(i));
                l.sourceType = l.type;
                l.type = C3DLine::kSuper;
            }
        superChain.resetsize();
    }
}

void CSearchRegion::CheckEdgesIntersectWithOneLoop(int loopId) {
    if (!mesh || !network) return;
    auto label = [&](int v, int side, bool tie) {
        if (side == 1) {
            if (!(tie && vertexLabels[v] != kUndecided)) vertexLabels[v] = kInside;
        } else {
            vertexLabels[v] = kOutside;
        }
    };
    const int lines = int(lineInfo.size() < network->GetCLineSize() ? lineInfo.size() : network->GetCLineSize());
    for (int i = 0; i < lines; ++i) {
        const _LineSearchInfo& info = lineInfo[i];
        if (info.loopId != loopId || info.useCount >= 2) continue;
        const C3DLine& l = network->GetCLine(unsigned(i));
        if ((l.cpt[0] - l.cpt[1]).SquareMagnitude() < 1e-12 && l.edges.empty()) continue;
        const int dir = info.direction;

        // 1. Ends on the border of the mesh.
        if (l.type != C3DLine::kBoundary) {
            for (int end = 0; end < 2; ++end) {
                const int F = l.cf[end];
                if (!IsFace(F)) continue;
                const Pnt3& E = l.cpt[end];
                for (int s = 0; s < 3; ++s) {
                    const int g = mesh->GetF(F).GetEdgeRef(s);
                    if (g < 0 || !IsBorderEdge(g)) continue;
                    const int v0 = mesh->GetE(g).GetIndex(0), v1 = mesh->GetE(g).GetIndex(1);
                    const Pnt3 &e0 = VertexPos(v0), &e1 = VertexPos(v1);
                    if (ComputeDistFromPt2Line(E, e0, e1) >= 0.001) continue;
                    Pnt3 foot;
                    const Pnt3 Ep = MapPtToSegment(E, e0, e1, foot) ? foot : E;
                    int face = -1;
                    const Pnt3 N = GetNextAdjPtOfBoundline(i, -1, end == 0 ? 1 : -1, face);
                    const double len = (e1 - e0).GetLength();
                    if (len < 0.0001) continue;
                    const double t0 = (e0 - Ep).GetLength() / len, t1 = (e1 - Ep).GetLength() / len;
                    // Travel E' -> N leaving from the start, N -> E' arriving at the end (direction 1).
                    const bool outward = (end == 0) == (dir == 1);
                    const Pnt3& from = outward ? Ep : N;
                    const Pnt3& to = outward ? N : Ep;
                    _EdgeCrossInfo& info_g = edgeInfo[g];
                    if (t0 < info_g.t0 + 1e-6) {
                        label(v0, CheckPointInWhichSideOfLineForSpecialCase(F, from, to, e0),
                              std::fabs(t0 - info_g.t0) < 1e-6);
                        info_g.t0 = t0;
                    }
                    if (t1 < info_g.t1 + 1e-6) {
                        label(v1, CheckPointInWhichSideOfLineForSpecialCase(F, from, to, e1),
                              std::fabs(t1 - info_g.t1) < 1e-6);
                        info_g.t1 = t1;
                    }
                }
            }
        }

        // 2. The crossings of the line.
        const int n = int(l.ipts.size() < l.edges.size() ? l.ipts.size() : l.edges.size());
        for (int j = 0; j < n; ++j) {
            const int g = l.edges[j];
            if (g < 0 || g >= mesh->GetESize()) continue;
            if (l.type == C3DLine::kBoundary && IsBorderEdge(g)) continue;
            const int v0 = mesh->GetE(g).GetIndex(0), v1 = mesh->GetE(g).GetIndex(1);
            const Pnt3 &e0 = VertexPos(v0), &e1 = VertexPos(v1);
            const double len = (e1 - e0).GetLength();
            if (len < 0.0001) continue;
            const Pnt3 P = l.ipts[j];
            const double t0 = (e0 - P).GetLength() / len, t1 = (e1 - P).GetLength() / len;
            int face = -1;
            const Pnt3 N = GetNextAdjPtOfBoundline(i, j, dir, face);
            _EdgeCrossInfo& info_g = edgeInfo[g];
            if (t0 < info_g.t0 + 1e-6) {
                if (l.type == C3DLine::kBoundary) {
                    vertexLabels[v0] = kInside;
                } else {
                    vertexLabels[v0] = CheckPointInWhichSideOfLineForSpecialCase(face, P, N, e0) == 1 ? kInside : kOutside;
                    info_g.t0 = t0;
                }
            }
            if (t1 < info_g.t1 + 1e-6) {
                if (l.type == C3DLine::kBoundary) {
                    vertexLabels[v1] = kInside;
                } else {
                    vertexLabels[v1] = CheckPointInWhichSideOfLineForSpecialCase(face, P, N, e1) == 1 ? kInside : kOutside;
                    info_g.t1 = t1;
                }
            }
        }
    }
}

bool CSearchRegion::MarkAllInsideVertices() {
    if (!mesh || !network || vertexLabels.size() != unsigned(mesh->GetVSize())) return true;
    // The flood from every inside vertex, as one pass over the edges: the inside label spreads from
    // a vertex that no line outside the loops touches, over edges that no line crosses (or only one
    // border line), to undecided vertices. The vertices that can pass it on form components joined
    // by such edges (a disjoint-set forest); a component holding an inside vertex is flooded, and so
    // is each undecided vertex that such a component reaches but that cannot pass the label on.
    const int V = int(vertexLabels.size()), E = mesh->GetESize();
    std::vector<char> blocked(static_cast<size_t>(V), 0), open(static_cast<size_t>(E), 0);
    for (int e = 0; e < E; ++e) {
        if (IsBorderEdge(e)) continue;
        const cvector<int>& on = edgeInfo[e].lines;
        bool blocking = false;
        for (int o : on)
            if (IsLine(o) && !(unsigned(o) < lineInfo.size() && lineInfo[o].loopId >= 0) &&
                network->GetCLine(unsigned(o)).type != C3DLine::kBoundary)
                blocking = true;
        if (blocking) blocked[size_t(mesh->GetE(e).GetIndex(0))] = blocked[size_t(mesh->GetE(e).GetIndex(1))] = 1;
        open[size_t(e)] = on.empty() ||
                          (on.size() == 1 && IsLine(on[0]) && network->GetCLine(unsigned(on[0])).type == C3DLine::kBoundary);
    }
    // Vertices that pass the label on: not blocked, inside or undecided.
    auto passes = [&](int v) { return !blocked[size_t(v)] && vertexLabels[v] != kOutside; };
    std::vector<int> parent(static_cast<size_t>(V)), size(static_cast<size_t>(V), 1);
    for (int v = 0; v < V; ++v) parent[size_t(v)] = v;
    auto root = [&](int v) {
        while (parent[size_t(v)] != v) {
            parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
            v = parent[size_t(v)];
        }
        return v;
    };
    for (int e = 0; e < E; ++e) {
        if (!open[size_t(e)]) continue;
        const int a = mesh->GetE(e).GetIndex(0), b = mesh->GetE(e).GetIndex(1);
        if (!passes(a) || !passes(b)) continue;
        int ra = root(a), rb = root(b);
        if (ra == rb) continue;
        if (size[size_t(ra)] > size[size_t(rb)]) std::swap(ra, rb);
        parent[size_t(ra)] = rb;
        size[size_t(rb)] += size[size_t(ra)];
    }
    std::vector<char> live(static_cast<size_t>(V), 0);
    for (int v = 0; v < V; ++v)
        if (vertexLabels[v] == kInside && passes(v)) live[size_t(root(v))] = 1;
    bool labelled = false;
    auto reachedFrom = [&](int v) { return passes(v) && live[size_t(root(v))]; };
    for (int v = 0; v < V; ++v)
        if (vertexLabels[v] == kUndecided && passes(v) && live[size_t(root(v))]) {
            vertexLabels[v] = kInside;
            labelled = true;
        }
    // Undecided vertices that do not pass the label on take it from a flooded neighbour.
    for (int e = 0; e < E; ++e) {
        if (!open[size_t(e)]) continue;
        const int a = mesh->GetE(e).GetIndex(0), b = mesh->GetE(e).GetIndex(1);
        for (auto [from, to] : {std::pair{a, b}, {b, a}})
            if (vertexLabels[to] == kUndecided && blocked[size_t(to)] && reachedFrom(from)) {
                vertexLabels[to] = kInside;
                labelled = true;
            }
    }
    return !labelled;
}

void CSearchRegion::LabelInsideFaces() {
    if (!mesh || !network) return;
    // The faces around the inside vertices: those with an inside corner (one pass over the faces).
    const int F = mesh->GetFSize();
    const unsigned V = vertexLabels.size();
    for (int f = 0; f < F; ++f) {
        const ZFace& face = mesh->GetF(f);
        for (int k = 0; k < 3; ++k) {
            const int v = face.GetIndex(k);
            if (v >= 0 && unsigned(v) < V && vertexLabels[v] == kInside) {
                faceInside[f] = true;
                break;
            }
        }
    }
    for (unsigned i = 0; i < lineInfo.size() && i < network->GetCLineSize(); ++i) {
        if (!lineInfo[i].selected) continue;
        const C3DLine& l = network->GetCLine(i);
        if (IsFace(l.cf[0])) faceInside[l.cf[0]] = true;
        if (IsFace(l.cf[1])) faceInside[l.cf[1]] = true;
        for (int f : l.ifs)
            if (IsFace(f)) faceInside[f] = true;
    }
    // Two neighbours holding one edge in the same direction are oriented against each other.
    for (int f = 0; f < F; ++f) {
        if (!faceInside[f]) continue;
        const ZFace& face = mesh->GetF(f);
        for (int k = 0; k < 3; ++k) {
            const int g = face.GetAdjacent(k);
            if (!IsFace(g)) continue;
            const ZFace& other = mesh->GetF(g);
            for (int s = 0; s < 3; ++s) {
                const int a = face.GetIndex(s), b = face.GetIndex((s + 1) % 3);
                const int at = other.CornerOf(a);
                if (at >= 0 && other.GetIndex((at + 1) % 3) == b) {
                    AfxMessageBox(platform::Tr("选中区域的网格可能不正确，其展开结果可能不正确。"), MB_OK);
                    return;
                }
            }
        }
    }
}

cvector<int> CSearchRegion::GetInnerEdgesIDs() {
    cvector<int> ids;
    if (!mesh) return ids;
    for (int e = 0; e < mesh->GetESize(); ++e) {
        const ZEdge& edge = mesh->GetE(e);
        if (vertexLabels[edge.GetIndex(0)] != kInside || vertexLabels[edge.GetIndex(1)] != kInside) continue;
        for (int o : edgeInfo[e].lines)
            if (Counts(o)) {
                ids.push_back(e);
                break;
            }
    }
    return ids;
}

}  // namespace qorb
