// Cut lines the design model builds on its model mesh: border lines along the mesh boundary, the
// lines of a surface spline, a plane line from the boundary, and the barycentric bookkeeping that
// carries splines and lines through a deformation of the mesh.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/ZModel.h"

namespace qorb {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The corner thresholds are single-precision values.
const double kCornerDeviation = double(float(kPi / 4));
// Applies to points that stay under the 45 degree test. At 30 degrees it works together with
// kSharperThanNeighbours, which is 18 degrees: a point must be bent in itself and clearly more
// bent than both points beside it.
const double kSharpDeviation = double(float(kPi / 6));
constexpr double kSharperThanNeighbours = kPi / 10;

// Any face count other than two qualifies, so an edge with one face passes and so does one shared
// by three. An index out of range gives false, which lets callers pass an unchecked edge id.
bool IsBoundaryEdge(const ZBaseMesh& mesh, int e) {
    return e >= 0 && e < mesh.GetESize() && mesh.GetE(e).GetAdjFCount() != 2;
}

// The upper bound is inclusive: a start equal to the array size is kept, and the loops that begin
// there simply do nothing.
int Clamp(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

}  // namespace

// The walk is led by vertices and edges alone, so the first face plays no part.
void ZModel::MakeBorderLine(int firstVert, int /*firstFace*/, int firstEdge) {
    // Works in three stages: mark corners by angle, refine them loop by loop, then trace from
    // corner to corner. A traced line does not store the boundary edges themselves but the inner
    // edges that fan out from each boundary vertex it passes, so it runs through the strip of
    // faces along the border.
    ZBaseMesh& mesh = m_Model;
    const int V = mesh.GetVSize(), E = mesh.GetESize();
    firstVert = Clamp(firstVert, V);
    firstEdge = Clamp(firstEdge, E);

    std::vector<char> vVisited(size_t(V), 0);
    std::vector<char> vBound(size_t(V), 0), corner(size_t(V), 0);
    std::vector<int> vFace(size_t(V), -1);
    // A vertex that is never measured keeps 10.0, a deviation of about 6.86 radians, which is
    // beyond both thresholds.
    std::vector<double> angle(size_t(V), 10.0);
    // Vertices before the start count as visited, so no trace begins at them.
    for (int v = 0; v < firstVert; ++v) vVisited[size_t(v)] = 1;

    for (int e = firstEdge; e < E; ++e) {
        const ZEdge& edge = mesh.GetE(e);
        if (edge.GetFIdx(1) != -1) continue;
        for (int k = 0; k < 2; ++k)
            if (edge.p(k) >= 0 && edge.p(k) < V) vBound[size_t(edge.p(k))] = 1;
    }
    for (int v = firstVert; v < V; ++v) {
        if (!vBound[size_t(v)]) continue;
        angle[size_t(v)] = mesh.GetTotalAngleOfOneVert(v);
        // A straight border has a total angle of pi. A 90 degree vertex deviates by 90 and becomes
        // a corner, a 150 degree one deviates by 30 and does not. A vertex with just two edges has
        // no inner edge to cross and is a corner whatever its angle.
        if (std::fabs(angle[size_t(v)] - kPi) > kCornerDeviation || mesh.GetV(v).GetAdjESize() == 2)
            corner[size_t(v)] = 1;
    }
    auto deviation = [&](int v) { return std::fabs(angle[size_t(v)] - kPi); };

    // Sharper points of each loop become corners too; a loop without any gets its sharpest point.
    cvector<int> loops;
    mesh.GetLoopNum(loops, firstVert, firstEdge);
    // The list holds loops back to back, separated by -1: s is the first entry of a loop and t the
    // position just past its last.
    for (unsigned s = 0; s < loops.size();) {
        unsigned t = s;
        while (t < loops.size() && loops[t] != -1) ++t;
        for (unsigned k = s + 1; k + 1 < t; ++k) {
            const int v = loops[k], a = loops[k - 1], b = loops[k + 1];
            // Corners set earlier in this same pass count too, so two adjacent points are never
            // both promoted here.
            if (corner[size_t(v)] || corner[size_t(a)] || corner[size_t(b)]) continue;
            const double d = deviation(v);
            // With a deviation of 40 degrees and neighbours at 10 and 20, the differences of 30
            // and 20 both exceed 18 and the point is promoted. A neighbour at 25 leaves only 15
            // and blocks it.
            if (d > kSharpDeviation && d - deviation(a) > kSharperThanNeighbours &&
                d - deviation(b) > kSharperThanNeighbours)
                corner[size_t(v)] = 1;
        }
        int sharpest = -1;
        bool hasCorner = false;
        for (unsigned k = s; k < t; ++k) {
            const int v = loops[k];
            if (corner[size_t(v)]) hasCorner = true;
            if (sharpest < 0 || deviation(v) > deviation(sharpest)) sharpest = v;
        }
        // Tracing starts only at corners, so a smooth loop would otherwise get no line. With this
        // single corner the line starts and ends at the same vertex.
        if (!hasCorner && sharpest >= 0) corner[size_t(sharpest)] = 1;
        s = t + 1;
    }

    // The network may hold these lines already (a design read back from its file): the same line
    // is not added twice.
    std::unordered_map<std::uint64_t, std::vector<unsigned>> existing;
    auto faceKey = [](const C3DLine& l) {
        // End faces 3 and 7 give 3 in the high half and 7 in the low half. The cast through 32
        // bits keeps a negative face in the low half from overwriting the high one. Order matters:
        // a reversed line has another key.
        return (std::uint64_t(std::uint32_t(l.cf[0])) << 32) | std::uint32_t(l.cf[1]);
    };
    // Filled once before tracing, so new lines are compared with those present on entry and not
    // with each other.
    for (unsigned i = 0; i < m_CutLine.clines.size(); ++i)
        if (m_CutLine.clines[i].IsBoundary()) existing[faceKey(m_CutLine.clines[i])].push_back(i);
    auto alreadyThere = [&](const C3DLine& l) {
        auto it = existing.find(faceKey(l));
        if (it == existing.end()) return false;
        for (unsigned i : it->second) {
            const C3DLine& o = m_CutLine.clines[i];
            if (o.edges.size() != l.edges.size() || (o.cpt[0] - l.cpt[0]).GetLength() > 1e-9 ||
                (o.cpt[1] - l.cpt[1]).GetLength() > 1e-9)
                continue;
            bool same = true;
            for (unsigned k = 0; k < l.edges.size() && same; ++k) same = o.edges[k] == l.edges[k];
            if (same) return true;
        }
        return false;
    };

    // Trace from corner to corner. Corners only ever become visited, so the scan never moves back.
    cvector<int> fanEdges, fanFaces;
    bool added = false;
    for (int cursor = firstVert;;) {
        while (cursor < V && !(corner[size_t(cursor)] && !vVisited[size_t(cursor)])) ++cursor;
        if (cursor >= V) break;
        int j = cursor;
        vVisited[size_t(j)] = 1;
        int continued = -1;  // the edge the previous line of the chain ended on
        for (;;) {
            // The line takes its id before anything can drop it.
            const int id = m_CutLine.GetNewId();
            // Only the first line of a chain asks the mesh for a boundary edge; later ones go on
            // along the edge where the previous line stopped, which keeps the direction.
            int B = continued;
            if (B < 0) {
                int e2 = -1;
                mesh.GetBoundaryEdgeIdOnVert(j, B, e2);
            }
            if (B < 0) break;
            int startFace = vFace[size_t(j)];
            // For a continued line the face is already known: it is the end face the previous line
            // stored for this corner, so consecutive lines join in the same face.
            if (startFace < 0) {
                startFace = mesh.GetE(B).GetFIdx(0);
                vFace[size_t(j)] = startFace;
            }
            int G = mesh.GetE(B).Other(j);
            // A visited corner is still accepted as the end, since that is how the last line
            // closes the loop; a visited plain vertex is not.
            if (startFace < 0 || G < 0 || G >= V || (vVisited[size_t(G)] && !corner[size_t(G)])) break;

            C3DLine line;
            line.type = C3DLine::kBoundary;
            line.layer = 0;
            line.id = id;
            line.cpt[0] = mesh.GetV(j).Co3d();
            line.cf[0] = startFace;
            bool dropped = false;
            for (;;) {
                mesh.GetEdgeIdOnClockwise(G, B, fanEdges, fanFaces);
                if (fanEdges.empty()) {
                    vVisited[size_t(G)] = 1;
                    dropped = true;
                    break;
                }
                if (!IsBoundaryEdge(mesh, B) || !IsBoundaryEdge(mesh, fanEdges[0]) ||
                    !IsBoundaryEdge(mesh, fanEdges.back())) {
                    dropped = true;
                    break;
                }
                if (fanEdges.size() < 2) {
                    vVisited[size_t(G)] = 1;
                    dropped = true;
                    break;
                }
                // The first and last fan edges lie on the border, so only those between are
                // crossed: a fan of five edges adds three crossings, all at the position of G.
                // This comes before the corner test, so the fan of the end corner belongs to the
                // line as well.
                for (unsigned i = 1; i + 1 < fanEdges.size(); ++i) {
                    line.ipts.push_back(mesh.GetV(G).Co3d());
                    line.edges.push_back(fanEdges[i]);
                    line.ifs.push_back(fanFaces[i]);
                }
                if (corner[size_t(G)]) break;
                // Coming round to a point already passed without meeting a corner would never end.
                if (vVisited[size_t(G)]) {
                    dropped = true;
                    break;
                }
                vVisited[size_t(G)] = 1;
                B = fanEdges.back();
                G = mesh.GetE(B).Other(G);
                if (G < 0 || G >= V) {
                    dropped = true;
                    break;
                }
            }
            if (dropped) break;

            const int lastEdge = fanEdges.back();
            line.cpt[1] = mesh.GetV(G).Co3d();
            // The end face lies between the last crossed edge and the border edge leaving the
            // corner. Without crossings the line never left its start face.
            const int endFace = line.edges.empty() ? startFace : mesh.GetEdgeIdByEdge(line.edges.back(), lastEdge);
            line.cf[1] = endFace;
            // The end face is held in cf[1], so it is not repeated among the inner faces.
            if (!line.ifs.empty() && line.ifs.back() == endFace) line.ifs.pop_back();
            vFace[size_t(G)] = endFace;
            if (!alreadyThere(line)) {
                m_CutLine.AddCLine(line);
                added = true;
            }
            // Reaching a visited corner means the chain has closed; the line was stored just
            // before, so the loop is complete.
            if (vVisited[size_t(G)]) break;
            vVisited[size_t(G)] = 1;
            j = G;
            continued = lastEdge;
        }
    }
    if (added) m_CutLine.SetLinesChangedFlag();
}

// All or nothing: the lines of the spline join the network together, or a refusal of any one
// restores the copy taken here.
bool ZModel::Add3DSplineClinesToCutLine(C3DSpline& spline, bool dart) {
    spline.m_ClineIds.clear();
    spline.MarkClineIdsChanged();
    m_CutLineBak = m_CutLine;

    cvector<C3DLine> lines;
    if (!spline.GenerateClinesByCtrlPtsAndCtrlFaces(m_Model, m_CutLine, lines, dart) || lines.empty()) return false;

    // Lines repeating a base feature line (types 6 and 7) are allowed; only the others count.
    bool anyFeature = false;
    for (const C3DLine& l : m_CutLine.clines)
        if (l.IsBaseFeatureLine()) anyFeature = true;
    CSeamLine others;
    if (anyFeature)
        for (const C3DLine& l : m_CutLine.clines)
            if (!l.IsBaseFeatureLine()) others.AddCLine(l);
    const CSeamLine& duplicates = anyFeature ? others : m_CutLine;
    for (const C3DLine& l : lines) {
        if (l.id >= m_CutLine.GetNewId()) return false;
        if (duplicates.SameLineExist(l, 0.001)) return false;
    }

    for (C3DLine& l : lines) {
        // Each accepted line is added before the next is examined, so later lines are also tested
        // against earlier ones of the same spline.
        m_CutLine.ComputeInterPointsWith(l, &m_Model, true);
        bool refused = false;
        switch (l.type) {
        case C3DLine::kCuttingLine:
        case C3DLine::kFitSpline:
            refused = m_CutLine.IsInterDartorTuck(l);
            break;
        case C3DLine::kDart:
            refused = m_CutLine.IsInterCLineOrDartOrTuck(l);
            break;
        case C3DLine::kTuck:
            refused = m_CutLine.IsTuckInterOtherLines(l);
            break;
        default:
            break;
        }
        if (refused) {
            if (m_CutLine.clearInterOnReject) m_CutLine.ClearCLinesInterInfo();
            // Takes out lines this call had already added; the ids are cleared with them so that
            // the spline names no removed line.
            m_CutLine = m_CutLineBak;
            spline.m_ClineIds.clear();
            spline.MarkClineIdsChanged();
            return false;
        }
        m_CutLine.AddCLine(l);
        spline.m_ClineIds.push_back(l.id);
    }
    spline.MarkClineIdsChanged();
    m_CutLine.SetLinesChangedFlag();
    spline.m_Clines = lines;
    return true;
}

// Cuts the mesh with the plane through the point and tests the result on a copy, adding the line
// only once the rules for its type are met.
bool ZModel::CreateLineFromBoundary(int face, const Pnt3& point, const Pnt3& normal, int type, int layer) {
    const ZBaseMesh& mesh = m_Model;
    if (face < 0 || face >= mesh.GetFSize()) return false;
    cvector<Pnt3> pts;
    cvector<int> edges;
    if (!mesh.IntersectMeshWithPlane(point, face, normal, pts, edges, false)) return false;
    // The cut must start on the boundary and cross at least one more edge.
    const unsigned n = pts.size() < edges.size() ? pts.size() : edges.size();
    if (n < 2 || edges[0] < 0 || edges[0] >= mesh.GetESize() || mesh.GetE(edges[0]).GetAdjFCount() == 2)
        return false;
    for (unsigned i = 0; i < n; ++i)
        if (edges[i] < 0 || edges[i] >= mesh.GetESize()) return false;

    C3DLine line;
    line.cpt[0] = pts[0];
    line.cpt[1] = pts[n - 1];
    // The end faces are those between the first two and the last two crossed edges; with two
    // crossings both are the same face.
    line.cf[0] = mesh.GetEdgeIdByEdge(edges[0], edges[1]);
    line.cf[1] = mesh.GetEdgeIdByEdge(edges[n - 2], edges[n - 1]);
    // The last crossing is the end point, never an inner point.
    for (unsigned i = 1; i + 1 < n; ++i) {
        line.SetOneIPt(pts[i]);
        line.Setedges(edges[i]);
        const int shared = mesh.GetEdgeIdByEdge(edges[i], edges[i + 1]);
        // With five crossings, points 1 to 3 become inner points, but only the faces between edges
        // 1-2 and 2-3 are stored, because the face after point 3 is the end face. The walk also
        // stops early on reaching that face or when two edges share none.
        if (i + 2 == n || shared == line.cf[1] || shared == -1) break;
        line.SetOneIF(shared);
    }
    line.layer = layer;
    line.type = type;
    line.id = m_CutLine.GetNewId();

    // The crossings of the line alone, the network left as it is.
    C3DLine probe = line;
    m_CutLine.ComputeInterPointsWith(probe, &mesh, false);
    if (type == C3DLine::kDart) {
        int crossed = -1;
        // A dart may meet one other line at most, and only in its start or end face, with each
        // meeting point within 0.001 of one of its ends.
        for (unsigned i = 0; i < probe.interClineIds.size(); ++i) {
            const int id = probe.interClineIds[i];
            if (crossed != -1 && id != crossed) return false;
            crossed = id;
            const int f = i < probe.interpInFIds.size() ? probe.interpInFIds[i] : -1;
            if (!probe.IsStartOrEndFace(f)) return false;
        }
        for (const Pnt3& p : probe.interp)
            if ((p - line.cpt[0]).GetLength() > 0.001 && (p - line.cpt[1]).GetLength() > 0.001) return false;
    } else if (type == C3DLine::kTuck) {
        if (m_CutLine.IsTuckInterOtherLines(probe)) return false;
    } else if (type == C3DLine::kCuttingLine) {
        if (m_CutLine.IsInterDartorTuck(probe)) return false;
    }

    m_CutLine.ComputeInterPointsWith(line, &mesh, true);
    m_CutLine.AddCLine(line);
    m_CutLine.SetLinesChangedFlag();
    return true;
}

bool ZModel::IsExistNonBoundAndFeatureCuttingline() const {
    for (const C3DLine& l : m_CutLine.clines) {
        switch (l.type) {
        case C3DLine::kCuttingLine:
        case C3DLine::kDart:
        case C3DLine::kInnerDart:
        case C3DLine::kFitSpline:
        case C3DLine::kTuck:
            return true;
        default:
            break;
        }
    }
    return false;
}

void ZModel::CalSplineAndClinesBarycoord() {
    m_Model.ComputeNormals(false, true);
    for (C3DSpline& spline : m_FitSplines) {
        // Lines are generated only where none are kept, and into a scratch network so that the
        // real one is unaffected.
        if (spline.m_Clines.empty() && spline.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m_Model, 0)) {
            CSeamLine scratch;
            cvector<C3DLine> lines;
            if (spline.GenerateClinesByCtrlPtsAndCtrlFaces(m_Model, scratch, lines, spline.IsDartSpl()))
                spline.m_Clines = lines;
        }
        spline.ComputerBarycenterInfoOfSpl(m_Model);
    }
    m_CutLine.ComupteRelateInfo(m_Model);
}

void ZModel::UpdateSplineAndClineAfterDeformMesh() {
    m_Model.ComputeNormals(false, true);
    for (C3DSpline& spline : m_FitSplines) spline.RecalPtsFromBaryInfo(m_Model);
    for (C3DLine& l : m_CutLine.clines) l.UpdateByRelatedInfo(m_Model);
    // A separate loop, because crossings depend on both lines involved: all lines must have moved
    // before the first crossing is computed.
    for (C3DLine& l : m_CutLine.clines) m_CutLine.ComputeInterPointsWith(l, &m_Model, true);
}

}  // namespace qorb
