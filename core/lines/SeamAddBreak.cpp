// Adding lines to the network besides the straight line: lines laid by the line's own path builders,
// lines from ready point lists, equal division, breaking long lines to suit the mesh, the line between
// two hits of a plane cut and the ring of nine lines of a closed plane trace.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

// Builds lines from end points with their faces, edge points with their edges, and the faces
// between those points. The two path-built creators hand their line to AdmitNewLine, while the
// other adding methods append to clines themselves; only the splitting at crossings writes to
// splitClines and leaves clines alone. An id is drawn before crossings are recorded, because the
// records on other lines name a line by its id. The point-list and plane-cut creators share the
// halving of long lines.
constexpr double k35Degrees = 0.6108652381980153;
constexpr unsigned kNoFace = unsigned(-1);

bool FaceIn(const ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }
bool EdgeIn(const ZBaseMesh& mesh, int e) { return e >= 0 && e < mesh.GetESize(); }

// The face of segment g of the polyline cpt[0], ipts..., cpt[1] (nseg = ipts + 1 segments).
int SegmentFace(const C3DLine& l, unsigned g) {
    // Three edge points make four segments: 0 lies in cf[0], 3 in cf[1], and 1 and 2 take ifs[0]
    // and ifs[1]. A face list that is too short falls back on cf[1].
    const unsigned nseg = l.ipts.size() + 1;
    if (g == 0) return l.cf[0];
    if (g + 1 >= nseg) return l.cf[1];
    return g - 1 < l.ifs.size() ? l.ifs[g - 1] : l.cf[1];
}

Pnt3 PolyPoint(const C3DLine& l, unsigned k) {
    if (k == 0) return l.cpt[0];
    if (k <= l.ipts.size()) return l.ipts[k - 1];
    return l.cpt[1];
}

}  // namespace

// C3DLine::Create lays the path; AdmitNewLine handles duplicates, crossings and refusal. False
// alone does not tell why there is no new line: exists is true only when an equal line is already
// there.
bool CSeamLine::CreateCLine(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& startPt, unsigned endFace,
                            const Pnt3& endPt, Pnt3 normal, int type, int layer, bool& exists) {
    exists = false;
    if (!mesh || startFace == kNoFace || endFace == kNoFace) return false;
    C3DLine line;
    if (!line.Create(mesh, startFace, startPt, endFace, endPt, normal, type, layer)) return false;
    line.SetNorm(normal);
    return AdmitNewLine(mesh, line, AdmitCrossing::withNetwork, exists);
}

// Besides the path builder, the admission mode differs from CreateCLine: withNetworkAlways
// computes crossings even for a measure line, which withNetwork leaves without them.
bool CSeamLine::CreateCLineShortPath(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& startPt,
                                     unsigned endFace, const Pnt3& endPt, Pnt3 normal, int type, int layer,
                                     bool& exists) {
    exists = false;
    if (!mesh || startFace == kNoFace || endFace == kNoFace) return false;
    C3DLine line;
    if (!line.GenerateShortestPathFor2Points(mesh, startFace, startPt, endFace, endPt, normal, type, layer, false))
        return false;
    line.SetNorm(normal);
    return AdmitNewLine(mesh, line, AdmitCrossing::withNetworkAlways, exists);
}

// The first and last points become the ends and the rest edge points, so the edge ids of the two
// ends are not read. Five points give three edge points and two faces between them. AdmitNewLine
// is not used: there is no duplicate test and no crossing is computed.
bool CSeamLine::CreateCLineFromPoints(const ZBaseMesh& mesh, cvector<Pnt3> pts, cvector<int> edgeIds, int startFace,
                                      int endFace, Pnt3 normal, int layer) {
    const int n = int(pts.size());
    // Lists out of step, or without both ends, make no line.
    if (n < 2 || edgeIds.size() != pts.size()) return false;
    C3DLine line;
    line.cpt[0] = pts[0];
    line.cf[0] = startFace;
    line.cpt[1] = pts[n - 1];
    line.cf[1] = endFace;
    for (int i = 1; i <= n - 2; ++i) {
        line.ipts.push_back(pts[i]);
        line.edges.push_back(edgeIds[i]);
        if (i < n - 2) {
            int f = -1;
            if (EdgeIn(mesh, edgeIds[i]) && EdgeIn(mesh, edgeIds[i + 1])) f = mesh.GetEdgeIdByEdge(edgeIds[i], edgeIds[i + 1]);
            // ifs must stay in step with ipts, so when neighbouring edges share no face, a face of
            // the first edge is entered: its slot 0, or slot 1 when slot 0 is -1.
            if (f == -1 && EdgeIn(mesh, edgeIds[i])) {
                const ZEdge& e = mesh.GetE(edgeIds[i]);
                f = e.GetFIdx(0) != -1 ? e.GetFIdx(0) : e.GetFIdx(1);
            }
            line.ifs.push_back(f);
        }
    }
    line.id = GetNewId();
    line.type = C3DLine::kCuttingLine;
    line.layer = layer;
    line.norm = normal;

    cvector<C3DLine> pieces;
    if (BreakOneClineIntoSeveralOnes(&mesh, line, pieces)) {
        for (C3DLine& p : pieces) {
            p.norm = normal;
            clines.push_back(p);
        }
    } else {
        clines.push_back(line);
    }
    return true;
}

// Halves the line in passes until nothing more is split or a pass would exceed ten pieces. False,
// with pieces untouched, means the line is short enough as it is. True promises at least one
// piece, not a split: if the middle edges share no face, the list holds just the line. Adding the
// pieces to the network is left to the caller.
bool CSeamLine::BreakOneClineIntoSeveralOnes(const ZBaseMesh* mesh, const C3DLine& line, cvector<C3DLine>& pieces) {
    if (!mesh) return false;
    const int F = mesh->GetFSize();
    // Both limits grow with the mesh but have a floor: 3000 faces give 10 and 1, raised to 16 and
    // 6, while 30000 faces give 100 and 10.
    const unsigned maxEdges = unsigned(std::max(16, int(F / 3000.0 * 10)));
    const unsigned minEdges = unsigned(std::max(6, int(F / 3000.0)));
    if (line.edges.size() <= minEdges) return false;

    auto normalOf = [&](int f) { return FaceIn(*mesh, f) ? mesh->GetF(f).Normal() : Pnt3(); };
    pieces.clear();
    pieces.push_back(line);
    for (;;) {
        const bool several = pieces.size() > 1;
        cvector<C3DLine> next;
        bool split = false;
        for (const C3DLine& p : pieces) {
            const unsigned f = p.edges.size();
            const double a = ComputeAngleOf2Vectors(normalOf(p.cf[0]), normalOf(p.cf[1]));
            // A piece whose end faces turn by more than 35 degrees is halved down to minEdges, a
            // flatter one only down to maxEdges. The several test sends the unbroken line through
            // at least one split attempt even when it is flat.
            const bool keep = (a > k35Degrees && f <= minEdges) || (f <= maxEdges && several && a < k35Degrees);
            bool done = false;
            // With 20 edges k is 10, and the cut falls midway between edge points 10 and 11, in
            // the face their edges share. A piece of at most two edges fails k + 1 < f and stays
            // whole.
            const unsigned k = f / 2;
            // The split needs the edge points k and k + 1 of this piece.
            if (!keep && k + 1 < f && k + 1 < p.ipts.size() && EdgeIn(*mesh, p.edges[k]) &&
                EdgeIn(*mesh, p.edges[k + 1])) {
                const int face = mesh->GetEdgeIdByEdge(p.edges[k], p.edges[k + 1]);
                C3DLine first, second;
                if (face != -1 && BreakOneClineIntoTwo(p, (p.ipts[k] + p.ipts[k + 1]) * 0.5, face, first, second)) {
                    next.push_back(first);
                    next.push_back(second);
                    split = done = true;
                }
            }
            if (!done) next.push_back(p);
            if (next.size() > 10) return !pieces.empty();  // the previous pass stands
        }
        if (!split) break;
        pieces = next;
    }
    return !pieces.empty();
}

// Adds the parts to the network as cutting lines with ids of their own; the line passed in is not
// removed here. A line with fewer edge points than parts is refused.
bool CSeamLine::DivideACline(const ZBaseMesh* mesh, C3DLine& line, int parts) {
    if (!mesh || parts <= 1 || line.ipts.size() < unsigned(parts)) return false;
    const double part = line.GetLength() / parts;

    struct Cut {
        unsigned seg;
        int face;
        Pnt3 pt;
    };
    const unsigned nseg = line.ipts.size() + 1;
    cvector<Cut> cuts;
    cuts.push_back({0, line.cf[0], line.cpt[0]});
    double acc = 0;
    bool ended = false;
    for (unsigned g = 0; g < nseg && !ended; ++g) {
        const Pnt3 a = PolyPoint(line, g), b = PolyPoint(line, g + 1);
        acc += (b - a).GetLength();
        if (acc <= part) continue;
        // What is left in acc is how far the segment's end lies beyond the cut, so the cut is
        // measured back from b. For a length of 10, four parts and segments of 1, acc reaches 3
        // after the third segment, 0.5 remains, and the cut lies at 2.5.
        acc -= part;
        cuts.push_back({g, SegmentFace(line, g), b - (b - a).Normalize() * acc});
        // The start counts as a cut, so four parts are complete at four entries, the start and
        // three inner cuts; the line's end is then the fifth.
        if (cuts.size() == unsigned(parts)) {
            cuts.push_back({nseg - 1, line.cf[1], line.cpt[1]});
            ended = true;
        }
    }
    // Rounding can leave fewer cuts; the last part then runs to the end of the line.
    if (!ended) cuts.push_back({nseg - 1, line.cf[1], line.cpt[1]});

    for (unsigned j = 0; j + 1 < cuts.size(); ++j) {
        const Cut &c0 = cuts[j], &c1 = cuts[j + 1];
        C3DLine piece;
        piece.cpt[0] = c0.pt;
        piece.cpt[1] = c1.pt;
        piece.cf[0] = c0.face;
        piece.cf[1] = c1.face;
        piece.type = C3DLine::kCuttingLine;
        piece.layer = 0;
        piece.id = GetNewId();
        // Edge point k ends segment k. A part cut in segments 2 and 5 therefore gets edge points
        // 2, 3 and 4, with the faces of segments 3 and 4 between them.
        for (unsigned k = c0.seg; k < c1.seg && k < line.ipts.size() && k < line.edges.size(); ++k) {
            piece.edges.push_back(line.edges[k]);
            piece.ipts.push_back(line.ipts[k]);
        }
        for (unsigned g = c0.seg + 1; g < c1.seg; ++g) piece.ifs.push_back(SegmentFace(line, g));
        ComputeInterPointsWith(piece, mesh, true);
        clines.push_back(piece);
    }
    return true;
}

// Rebuilds splitClines as a copy of the network whose lines end at their crossings. Only crossings
// already recorded on the lines are used, so they must be computed beforehand. Fit splines are
// taken over whole, and the cut pieces carry no crossing records.
bool CSeamLine::BreakIntersectedCLinesApart(const ZBaseMesh*) {
    splitClines.clear();
    // Split lines by their pair of control faces: equal lines and lines with the same ends share it.
    std::unordered_map<uint64_t, std::vector<unsigned>> byFaces;
    auto key = [](int a, int b) {
        if (a > b) std::swap(a, b);
        return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
    };
    auto add = [&](const C3DLine& l) {
        byFaces[key(l.cf[0], l.cf[1])].push_back(splitClines.size());
        splitClines.push_back(l);
    };
    // Compares end faces and end points in both directions but not the path between them, so of
    // two pieces with the same ends only the first is kept.
    auto sameEnds = [&](const C3DLine& l) {
        auto it = byFaces.find(key(l.cf[0], l.cf[1]));
        if (it == byFaces.end()) return false;
        for (unsigned i : it->second) {
            const C3DLine& s = splitClines[i];
            if (l.cf[0] == s.cf[0] && l.cf[1] == s.cf[1] && Is2PtsVeryNear(l.cpt[0], s.cpt[0]) &&
                Is2PtsVeryNear(l.cpt[1], s.cpt[1]))
                return true;
            if (l.cf[0] == s.cf[1] && l.cf[1] == s.cf[0] && Is2PtsVeryNear(l.cpt[0], s.cpt[1]) &&
                Is2PtsVeryNear(l.cpt[1], s.cpt[0]))
                return true;
        }
        return false;
    };
    auto equalExists = [&](const C3DLine& l) {
        auto it = byFaces.find(key(l.cf[0], l.cf[1]));
        if (it == byFaces.end()) return false;
        for (unsigned i : it->second)
            if (splitClines[i].Equals(l, 0.001)) return true;
        return false;
    };

    for (unsigned li = 0; li < clines.size(); ++li) {
        C3DLine line = clines[li];  // the network's own line stays as it is
        line.DeleteIncorrectInterCLinesInfo();
        const unsigned nc = std::min({line.interp.size(), line.interClineIds.size(), line.interpInFIds.size()});
        if (line.type == C3DLine::kFitSpline) {
            add(line);
            continue;
        }
        if (nc == 0) {
            if (!equalExists(line)) add(line);
            continue;
        }

        // The crossings of each face, nearest first from the point the line enters the face at.
        std::unordered_map<int, std::vector<unsigned>> inFace;
        for (unsigned k = 0; k < nc; ++k) inFace[line.interpInFIds[k]].push_back(k);
        auto take = [&](int face, const Pnt3& from, bool skipAtFrom) {
            std::vector<unsigned> out;
            auto it = inFace.find(face);
            if (it == inFace.end()) return out;
            for (unsigned k : it->second)
                if (!(skipAtFrom && Is2PtsVeryNear(line.interp[k], from))) out.push_back(k);
            // Removing the entry lets a crossing cut only once: for a line inside one face, the
            // later call for the end face finds nothing left.
            inFace.erase(it);
            std::stable_sort(out.begin(), out.end(), [&](unsigned a, unsigned b) {
                return (line.interp[a] - from).SquareMagnitude() < (line.interp[b] - from).SquareMagnitude();
            });
            return out;
        };

        C3DLine piece;
        piece.cpt[0] = line.cpt[0];
        piece.cf[0] = line.cf[0];
        // Closes the piece at p and starts the next one there, so neighbours share point and face.
        // A piece that is a mere point or repeats the ends of an earlier one is dropped, though
        // its id is used up.
        auto finish = [&](const Pnt3& p, int face) {
            piece.cpt[1] = p;
            piece.cf[1] = face;
            piece.type = line.type;
            piece.layer = line.layer;
            piece.id = GetNewId();
            const bool pointLike = piece.cf[0] == piece.cf[1] && Is2PtsVeryNear(piece.cpt[0], piece.cpt[1]);
            if (!pointLike && !sameEnds(piece)) add(piece);
            piece = C3DLine();
            piece.cpt[0] = p;
            piece.cf[0] = face;
        };
        const unsigned n = std::min(line.ipts.size(), line.edges.size());
        for (unsigned k : take(line.cf[0], line.cpt[0], true)) finish(line.interp[k], line.cf[0]);
        // With end faces 5 and 6, inner faces 8 and 9 and one crossing in face 8, the first piece
        // runs from 5 to 8 with edge point 0. The second runs from 8 to 6 with edge points 1 and 2
        // and inner face 9; face 8 is now an end face of both.
        for (unsigned k = 0; k < n; ++k) {
            piece.edges.push_back(line.edges[k]);
            piece.ipts.push_back(line.ipts[k]);
            if (k + 1 >= n || k >= line.ifs.size() || line.ifs[k] == line.cf[1]) continue;
            const int f = line.ifs[k];
            std::vector<unsigned> here = take(f, line.ipts[k], false);
            if (here.empty()) piece.ifs.push_back(f);
            for (unsigned c : here) finish(line.interp[c], f);
        }
        const Pnt3 from = n ? line.ipts[n - 1] : line.cpt[0];
        for (unsigned k : take(line.cf[1], from, n == 0)) finish(line.interp[k], line.cf[1]);
        finish(line.cpt[1], line.cf[1]);
    }
    return true;
}

// The first and last entries of edgeIds and pts belong to the ends, and the inner ones become edge
// points. startPt, endPt and pts may be moved in place. Instead of going through AdmitNewLine, the
// line records itself on the lines startId and endId and is then halved if it is long.
bool CSeamLine::AddandBreakCline(const ZBaseMesh* mesh, Pnt3& startPt, Pnt3& endPt, int startFace, int endFace,
                                 const cvector<int>& edgeIds, cvector<Pnt3>& pts, int startId, int endId, int layer) {
    if (!mesh) return false;
    const ZBaseMesh& m = *mesh;
    const int e = int(edgeIds.size());
    if (e <= 1 || pts.size() < 2 || unsigned(e) != pts.size()) return false;
    for (int k = 0; k < e; ++k)
        if (!EdgeIn(m, edgeIds[k])) return false;

    // An end on a boundary vertex moves 0.01 along its edge, and so do the crossings lying on that vertex.
    auto guard = [&](Pnt3& end, int edge, bool fromStart) {
        const ZEdge& E = m.GetE(edge);
        if (!E.IsBoundary()) return;
        for (int side = 0; side < 2; ++side) {
            const int v = E.GetIndex(side);
            const Pnt3& V = m.GetV(v).Co3d();
            if ((end - V).GetLength() >= 0.000001) continue;
            end += (m.GetV(E.GetIndex(1 - side)).Co3d() - V).Normalize() * 0.01;
            const cvector<int>& around = m.GetV(v).AdjE();
            const int limit = std::min(int(around.size()), e);
            for (int i = 0; i < limit; ++i) {
                const int idx = fromStart ? i : e - 1 - i;
                const int ed = edgeIds[idx];
                if (std::find(around.begin(), around.end(), ed) == around.end()) continue;
                if ((pts[idx] - V).GetLength() >= 0.000001) continue;
                pts[idx] += (m.GetV(m.GetE(ed).Other(v)).Co3d() - V).Normalize() * 0.01;
            }
            return;
        }
    };
    guard(startPt, edgeIds[0], true);
    guard(endPt, edgeIds[e - 1], false);

    C3DLine line;
    line.cpt[0] = startPt;
    line.cf[0] = startFace;
    line.cpt[1] = endPt;
    line.cf[1] = endFace;
    line.id = GetNewId();
    line.type = C3DLine::kCuttingLine;
    line.layer = layer;

    bool edgesWanted = true;
    // Ends closer than 0.01 need proof that the line goes somewhere: two entries must have
    // different end faces, and with more entries the first inner point must not lie on both ends.
    if ((startPt - endPt).GetLength() < 0.01) {
        if (e < 3) {
            if (startFace == endFace) return false;
            edgesWanted = false;
        } else if (Is2PtsVeryNear(pts[1], startPt) && Is2PtsVeryNear(pts[1], endPt)) {
            return false;
        }
    }
    if (edgesWanted) {
        if (e >= 4) {
            // Five entries give edge points 1, 2 and 3 and the faces between 1-2 and 2-3. The last
            // inner point follows after the loop, since no face comes after it.
            for (int i = 1; i <= e - 3; ++i) {
                const int f = m.GetEdgeIdByEdge(edgeIds[i], edgeIds[i + 1]);
                if (f == -1) return false;
                line.ipts.push_back(pts[i]);
                line.edges.push_back(edgeIds[i]);
                line.ifs.push_back(f);
            }
            line.ipts.push_back(pts[e - 2]);
            line.edges.push_back(edgeIds[e - 2]);
        } else if (e == 3) {
            line.ipts.push_back(pts[1]);
            line.edges.push_back(edgeIds[1]);
        }
    }

    // Both end lines are checked before either gets a record, so a refusal leaves nothing behind.
    if (startId < 0 || endId < 0) return false;
    const int ia = GetClineIdBySplId(startId), ib = GetClineIdBySplId(endId);
    if (ia < 0 || ib < 0) return false;
    auto foldable = [&](int i) { return clines[i].type == C3DLine::kDart || clines[i].type == C3DLine::kTuck; };
    if (foldable(ia) || foldable(ib)) return false;
    int recA = -1, recB = -1;
    auto record = [&](int i, int face, const Pnt3& p) {
        C3DLine& c = clines[i];
        // A hit at an end of the crossed line leaves no record; the -1 then tells the code below
        // that there is no id to correct.
        if (Is2PtsVeryNear(p, c.cpt[0]) || Is2PtsVeryNear(p, c.cpt[1])) return -1;
        c.interClineIds.push_back(line.id);
        c.interpInFIds.push_back(face);
        c.interp.push_back(p);
        return int(c.interClineIds.size()) - 1;
    };
    recA = record(ia, startFace, startPt);
    if (endId != startId) recB = record(ib, endFace, endPt);

    cvector<C3DLine> pieces;
    if (!BreakOneClineIntoSeveralOnes(mesh, line, pieces)) {
        clines.push_back(line);
        return true;
    }
    // From here on no line carries line.id, so records already written with it must be changed
    // before the pieces are stored.
    for (C3DLine& p : pieces) p.id = GetNewId();
    // The records on the end lines name the pieces that end there, not the unbroken line.
    if (recA >= 0) clines[ia].interClineIds[recA] = pieces[0].id;
    if (recB >= 0) clines[ib].interClineIds[recB] = pieces[pieces.size() - 1].id;
    for (const C3DLine& p : pieces) clines.push_back(p);
    return true;
}

// Splits a closed trace into nine lines laid end to end, which meet midway between two
// neighbouring trace points. They wait in ring until the ninth has passed, so they join the
// network together or not at all. Fewer than nine points are refused.
bool CSeamLine::Create4ClinesLp(const ZBaseMesh* mesh, const cvector<int>& edgeIds, const cvector<Pnt3>& pts,
                                int layer) {
    if (!mesh) return false;
    const ZBaseMesh& m = *mesh;
    const int n = int(edgeIds.size());
    if (unsigned(n) != pts.size()) return false;
    const int size = n / 9;
    if (size == 0) return false;
    for (int k = 0; k < n; ++k)
        if (!EdgeIn(m, edgeIds[k])) return false;

    auto faceOf = [&](int i, int j) { return (i < 0 || j < 0) ? -1 : m.GetEdgeIdByEdge(edgeIds[i], edgeIds[j]); };
    auto usable = [&](int f) { return FaceIn(m, f) && m.GetF(f).GetVisible(); };
    const Pnt3 ringPt = (pts[0] + pts[n - 1]) * 0.5;
    const int ringFace = faceOf(0, n - 1);

    cvector<C3DLine> ring;
    auto fail = [&]() {
        // Take back the crossing records the lines made so far left on the network.
        for (const C3DLine& l : ring) DeleteInterInfo(l.id);
        return false;
    };
    for (int k = 0; k < 9; ++k) {
        C3DLine line;
        if (k == 0) {
            line.cpt[0] = ringPt;
            line.cf[0] = ringFace;
        } else {
            line.cpt[0] = (pts[k * size - 1] + pts[k * size]) * 0.5;
            line.cf[0] = faceOf(k * size - 1, k * size);
        }
        if (k == 8) {
            line.cpt[1] = ringPt;
            line.cf[1] = ringFace;
        } else {
            line.cpt[1] = (pts[(k + 1) * size - 1] + pts[(k + 1) * size]) * 0.5;
            line.cf[1] = faceOf((k + 1) * size - 1, (k + 1) * size);
        }
        if (line.cf[0] == -1 || line.cf[1] == -1) return fail();
        const int first = k * size, count = k < 8 ? size : size + n % 9;
        for (int j = first; j < first + count; ++j) {
            line.ipts.push_back(pts[j]);
            line.edges.push_back(edgeIds[j]);
            if (j + 1 < first + count) {
                int f = faceOf(j, j + 1);
                // Where edges j and j + 1 share no face, the face before point j is tried, except
                // in the last line. A face still missing, or not visible, refuses the whole ring.
                if (f == -1 && k < 8) f = faceOf(j, j - 1);
                if (!usable(f)) return fail();
                line.ifs.push_back(f);
            }
        }
        line.id = GetNewId();
        line.type = C3DLine::kCuttingLine;
        line.layer = layer;
        ComputeInterPointsWith(line, mesh, true);
        // Goes into ring before the test, so that fail also takes back the records of the line
        // being refused.
        ring.push_back(line);
        if (IsInterDartorTuck(line)) return fail();
        if (clearInterOnReject) ClearCLinesInterInfo();
    }
    // HasCrossing keeps this second run from entering a crossing twice on the network's lines. The
    // nine lines are not in clines yet, so they get no crossings with each other.
    for (C3DLine& l : ring) ComputeInterPointsWith(l, mesh, true);
    for (const C3DLine& l : ring) clines.push_back(l);
    return true;
}

}  // namespace qorb
