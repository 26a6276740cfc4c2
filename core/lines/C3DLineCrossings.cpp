// The crossings of other lines along one cut line: their order along the line, the removal of
// crossings that are only the line's own ends, the sub-lines between consecutive crossing records, and
// points placed on the line (nearest point, position as a fraction of the length).
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/PointIn.h"
#include "core/lines/C3DLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

// Entry i of the three lists describes one crossing, so they have to stay parallel. Taking the
// shortest length keeps every index valid when one list has fewer entries, as with 5 points, 5 ids
// and 4 faces, which gives 4.
unsigned CrossingCount(const C3DLine& l) {
    return std::min({l.interp.size(), l.interClineIds.size(), l.interpInFIds.size()});
}

}  // namespace

// Groups the crossings by face, then walks the line's faces from start to end and appends each
// face's crossings by distance from where the line enters it. A crossing whose face is not
// visited, or that lies on one of the line's own ends, does not come back into the lists.
void C3DLine::SortInterPointsInfo() {
    const unsigned m = CrossingCount(*this);
    std::unordered_map<int, std::vector<unsigned>> byFace;
    for (unsigned i = 0; i < m; ++i) byFace[interpInFIds[i]].push_back(i);
    std::vector<unsigned> order;
    // The crossings of one face by ascending squared distance from ref, leaving out those very near skip.
    auto take = [&](int face, const Pnt3& ref, const Pnt3* skip) {
        auto it = byFace.find(face);
        if (it == byFace.end()) return;
        std::vector<std::pair<double, unsigned>> keyed;
        for (unsigned i : it->second) {
            // The point to skip is the line's own end in that face; meeting another line there is
            // not a crossing along the way.
            if (skip && Is2PtsVeryNear(interp[i], *skip)) continue;
            keyed.push_back({(interp[i] - ref).SquareMagnitude(), i});
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& k : keyed) order.push_back(k.second);
    };
    if (cf[0] != cf[1]) {
        take(cf[0], cpt[0], &cpt[0]);
        // Face ifs[k] is entered at ipts[k], which makes that point the reference for its order.
        // The end face is left to the call after the loop, which also drops crossings at the end
        // point.
        for (unsigned k = 0; k < edges.size(); ++k)
            if (k < ifs.size() && ifs[k] != cf[1] && k < ipts.size()) take(ifs[k], ipts[k], nullptr);
        take(cf[1], ipts.empty() ? cpt[0] : ipts.back(), &cpt[1]);
    } else {
        take(cf[0], cpt[0], &cpt[0]);
    }
    // The order holds indexes into the member lists, so the sorted lists are built aside before
    // the members are cleared and replaced.
    cvector<Pnt3> pts;
    cvector<int> ids, faces;
    for (unsigned i : order) {
        pts.push_back(interp[i]);
        ids.push_back(interClineIds[i]);
        faces.push_back(interpInFIds[i]);
    }
    ClearInterInfo();
    interp = pts;
    interClineIds = ids;
    interpInFIds = faces;
}

// A crossing goes only if both its face and its position match one of the line's ends; one near
// the end point but recorded in another face stays. The index moves on only when nothing is
// erased, because an erase pulls the next entry into slot i.
void C3DLine::DeleteIncorrectInterCLinesInfo() {
    unsigned i = 0;
    while (i < CrossingCount(*this)) {
        const int f = interpInFIds[i];
        const bool atStart = f == cf[0] && Is2PtsVeryNear(interp[i], cpt[0]);
        const bool atEnd = f == cf[1] && Is2PtsVeryNear(interp[i], cpt[1]);
        if (atStart || atEnd) {
            interp.erase(interp.begin() + i);
            interClineIds.erase(interClineIds.begin() + i);
            interpInFIds.erase(interpInFIds.begin() + i);
        } else {
            ++i;
        }
    }
}

// Index of the crossing nearest to the start (end 0) or to the end (other values), -1 without
// crossings. Only the two outermost entries are compared, so the lists must already be ordered
// along the line. With 4 crossings and the last two in one face, index 2 wins over 3 only if it is
// strictly closer to the end point.
int C3DLine::GetCptNeighborInterIdx(int end) const {
    const int m = int(std::min(interp.size(), interpInFIds.size()));
    if (m == 0) return -1;
    if (m == 1) return 0;
    if (end == 0) {
        if (interpInFIds[0] != interpInFIds[1]) return 0;
        return (interp[1] - cpt[0]).GetLength() < (interp[0] - cpt[0]).GetLength() ? 1 : 0;
    }
    if (interpInFIds[m - 1] != interpInFIds[m - 2]) return m - 1;
    return (interp[m - 2] - cpt[1]).GetLength() < (interp[m - 1] - cpt[1]).GetLength() ? m - 2 : m - 1;
}

// Gives one entry per face reference, sorted by id, with the piece lists left empty for the
// caller. Repeated faces stay repeated: ends 7 and 3 with ifs {5, 3} give 3, 3, 5, 7. The two end
// faces are pushed in every case, so the result is never empty.
bool C3DLine::GetInterInfo(cvector<_InterInfo>& out) const {
    out.clear();
    std::vector<int> faces;
    faces.push_back(cf[0]);
    for (int f : ifs) faces.push_back(f);
    faces.push_back(cf[1]);
    std::stable_sort(faces.begin(), faces.end());
    out.reserve(unsigned(faces.size()));
    for (int f : faces) {
        _InterInfo r;
        r.faceId = f;
        out.push_back(r);
    }
    return !out.empty();
}

// The records must be put in order first, since SetSubCline makes one piece from each pair of
// neighbours. The first step adds a record for each of the line's two ends on every call.
void C3DLine::ProcessIntersection(const ZBaseMesh* mesh) {
    if (!mesh) return;
    RearrangelInterInfo(mesh, interSectInfos);
    SetSubCline(mesh);
}

void C3DLine::RearrangelInterInfo(const ZBaseMesh*, cvector<CInterSectInfoOfCline>& records) {
    // Buckets only for the faces that hold records, in their list order.
    std::unordered_map<int, std::vector<unsigned>> bucket;
    for (unsigned r = 0; r < records.size(); ++r) bucket[records[r].faceId].push_back(r);

    cvector<CInterSectInfoOfCline> out;
    CInterSectInfoOfCline head;
    head.pt = cpt[0];
    head.faceId = cf[0];
    out.push_back(head);

    // Runs of the same face are collapsed: start face 4, ifs {4, 9, 2} and end face 2 give 4, 9,
    // 2. Records on faces outside this walk are not copied to the result.
    std::vector<int> S{cf[0]};
    for (int f : ifs)
        if (f != S.back()) S.push_back(f);
    if (cf[1] != S.back()) S.push_back(cf[1]);
    const int n = int(ipts.size());
    std::vector<int> done;

    for (int D = 0; D < int(S.size()); ++D) {
        auto it = bucket.find(S[D]);
        if (it == bucket.end() || it->second.empty()) continue;
        if (std::find(done.begin(), done.end(), S[D]) != done.end()) continue;
        const std::vector<unsigned>& B = it->second;
        // A single record needs no ordering and is kept without the side test below.
        if (B.size() == 1) {
            done.push_back(S[D]);
            out.push_back(records[B[0]]);
            continue;
        }
        Pnt3 G, K;
        bool sideTest = false;
        // G is the point the distances are measured from and K gives the line's direction in this
        // face. An edge point within 1e-4 of the start is passed over for K, because a start lying
        // on an edge would give a direction of almost zero length.
        if (D == 0) {
            G = cpt[0];
            if (n == 0) {
                K = cpt[1];
            } else {
                K = ipts[0];
                for (const Pnt3& q : ipts)
                    if ((q - cpt[0]).GetLength() > 1e-4) {
                        K = q;
                        break;
                    }
            }
            sideTest = true;
        } else if (D == int(S.size()) - 1) {
            G = n > 0 ? ipts[n - 1] : cpt[0];
            K = cpt[1];
            sideTest = true;
        } else {
            // The start face stands in front of the list, so with no faces collapsed S[D] is
            // entered at edge point D - 1.
            G = D - 1 < n ? ipts[D - 1] : (n > 0 ? ipts[n - 1] : cpt[0]);
        }
        // The end face is filtered only if its position equals the number of edge points: 3 edge
        // points and 4 faces put it at D = 3. With the filter on, records behind G or exactly on
        // it get side -1 and are left out.
        const bool filter = sideTest && (D == 0 || D == n);
        std::vector<double> dist(B.size());
        std::vector<int> side(B.size(), 1);
        for (unsigned k = 0; k < B.size(); ++k) {
            const Pnt3& p = records[B[k]].pt;
            dist[k] = (p - G).GetLength();
            if (filter) side[k] = (p - G).dotmultiple(K - G) > 0 ? 1 : -1;
        }
        std::vector<char> picked(B.size(), 0);
        // Takes the nearest remaining record on each pass until none qualifies. Distances 3, 1, 3
        // come out as records 1, 2, 0.
        for (;;) {
            int best = -1;
            double bestD = 1e8;
            for (unsigned k = 0; k < B.size(); ++k) {
                if (picked[k] || (filter && side[k] != 1)) continue;
                if (dist[k] <= bestD) {  // on equal distances the later record wins
                    bestD = dist[k];
                    best = int(k);
                }
            }
            if (best == -1) break;
            picked[best] = 1;
            out.push_back(records[B[best]]);
        }
    }
    CInterSectInfoOfCline tail;
    tail.pt = cpt[1];
    tail.faceId = cf[1];
    out.push_back(tail);
    records = out;
}

// Makes one piece between each two neighbouring records, so 4 records give 3 pieces. Each piece
// takes over the type, layer and source type and names this line as its father, while its own id
// stays -1.
void C3DLine::SetSubCline(const ZBaseMesh* mesh) {
    subClines.clear();
    const int c = int(interSectInfos.size());
    if (c <= 1 || !mesh) return;
    std::vector<int> Sp{cf[0]};
    for (int f : ifs) Sp.push_back(f);
    Sp.push_back(cf[1]);
    // One flag per mesh face, shared by all pieces. Each piece clears just the flags it set, which
    // avoids wiping the whole list every time.
    cvector<bool> flags(unsigned(mesh->GetFSize()), false);
    for (int k = 1; k < c; ++k) {
        _SubClineInfo sub;
        sub.Reset();
        sub.cpt[0] = interSectInfos[k - 1].pt;
        sub.cf[0] = interSectInfos[k - 1].faceId;
        sub.cpt[1] = interSectInfos[k].pt;
        sub.cf[1] = interSectInfos[k].faceId;
        sub.sourceType = sourceType;
        sub.layer = layer;
        sub.type = type;
        sub.fatherId = id;
        // Two records are just the line's own ends, so the only piece is the whole line with its
        // lists copied as they are.
        if (c == 2) {
            sub.ifs = ifs;
            sub.ipts = ipts;
            sub.edges = edges;
            subClines.push_back(sub);
            break;
        }
        // Both records lie in the face where the line starts and ends, yet the line passes through
        // others, so the piece may run all the way round. It counts as a short stretch inside the
        // face as soon as one edge point lies on the same side of the start as the piece's end.
        bool closed = cf[0] == cf[1] && !ifs.empty() && sub.cf[0] == cf[0] && sub.cf[1] == cf[0];
        if (closed) {
            for (const Pnt3& q : ipts)
                if ((q - cpt[0]).GetLength() > 1e-4 && (sub.cpt[1] - cpt[0]).dotmultiple(q - cpt[0]) > 0) {
                    closed = false;
                    break;
                }
        }
        if (sub.cf[0] != sub.cf[1] || closed) {
            // The chain runs from the first visit to the piece's start face up to the next visit
            // to its end face. Searching from j + 1 lets a closed piece find the return to its own
            // face. Faces 4, 9, 2, 2 with a piece from 4 to 2 give the chain 4, 9, 2, of which
            // only 9 goes into its ifs.
            unsigned j = 0;
            while (j < Sp.size() && Sp[j] != sub.cf[0]) ++j;
            cvector<int> chain;
            chain.push_back(sub.cf[0]);
            for (unsigned w = j + 1; w < Sp.size(); ++w) {
                chain.push_back(Sp[w]);
                if (Sp[w] == sub.cf[1]) break;
            }
            for (unsigned w = 1; w + 1 < chain.size(); ++w) sub.ifs.push_back(chain[w]);
            for (int f : chain)
                if (f >= 0 && unsigned(f) < flags.size()) flags[f] = true;
            int first = -1, last = -1;
            if (ObtainEdgesIndex(mesh, flags, chain, first, last) && first <= last) {
                for (int e = first; e <= last; ++e) {
                    if (unsigned(e) < ipts.size()) sub.ipts.push_back(ipts[e]);
                    sub.edges.push_back(edges[e]);
                }
            }
            for (int f : chain)
                if (f >= 0 && unsigned(f) < flags.size()) flags[f] = false;
        }
        subClines.push_back(sub);
    }
}

// Finds the range of edges a piece crosses: the first edge leading from the chain's first face
// into a flagged face, and the last one doing so from its last face. For chain 4, 9, 2 and edges
// 4|9 and 9|2 the range is 0 to 1. The caller must have flagged the chain's faces; the results are
// meaningful only when true is returned.
bool C3DLine::ObtainEdgesIndex(const ZBaseMesh* mesh, const cvector<bool>& flags, const cvector<int>& chain,
                               int& first, int& last) const {
    if (chain.size() < 2 || !mesh) return false;
    // Edge e borders face f and the face across it from f is flagged.
    auto inRegion = [&](int e, int f) {
        if (e < 0 || e >= mesh->GetESize()) return false;
        const ZEdge& E = mesh->GetE(e);
        if (E.GetFIdx(0) != f && E.GetFIdx(1) != f) return false;
        const int other = E.GetFIdx(0) == f ? E.GetFIdx(1) : E.GetFIdx(0);
        return other >= 0 && unsigned(other) < flags.size() && flags[other];
    };
    first = last = -1;
    for (unsigned k = 0; k < edges.size(); ++k)
        if (inRegion(edges[k], chain[0])) {
            first = int(k);
            break;
        }
    for (unsigned k = edges.size(); k-- > 0;)
        if (inRegion(edges[k], chain.back())) {
            last = int(k);
            break;
        }
    return first != -1 && last != -1 && last >= first;
}

// Drops a perpendicular from p onto every stretch and keeps the nearest foot that lies between the
// stretch's ends. Corners are not candidates by themselves, so there may be no result; out and
// face then keep the caller's values. The face is -1 where ifs has no entry for the stretch.
bool C3DLine::GetMappingVertAndFaceIdx(const Pnt3& p, Pnt3& out, int& face) const {
    double best = 1e9;
    bool found = false;
    auto tryStretch = [&](const Pnt3& a, const Pnt3& b, int f) {
        const Pnt3 foot = GetPlumbPtOnLine(a, b, p);
        if (!InVertBetween2Verts(foot, a, b)) return;
        const double d = (foot - p).GetLength();
        if (d < best) {
            best = d;
            out = foot;
            face = f;
            found = true;
        }
    };
    const int n = int(ipts.size());
    if (n == 0) {
        tryStretch(cpt[0], cpt[1], cf[0]);
    } else {
        for (int k = 0; k + 1 < n; ++k) tryStretch(ipts[k], ipts[k + 1], unsigned(k) < ifs.size() ? ifs[k] : -1);
        tryStretch(cpt[0], ipts[0], cf[0]);
        tryStretch(cpt[1], ipts[n - 1], cf[1]);
    }
    return found;
}

// Position of p as a fraction of the length, 0 at the start and 1 at the end. The face must match
// the stretch and p must be less than 1e-4 from its mapped point (the test compares squares with
// 1e-8). If no stretch fits, the ratio stays 0 and the result is false.
bool C3DLine::GetPointRatioByPostion(const Pnt3& p, int face, double& ratio) const {
    ratio = 0;
    const double L = GetLength();
    // A line of length 0 has no positions along it.
    if (!(L > 0)) return false;
    auto on = [&](const Pnt3& a, const Pnt3& b) { return (GetMappedPtOnLine(p, a, b) - p).SquareMagnitude() < 1e-8; };
    const int n = int(ipts.size());
    if (face == cf[0] && on(cpt[0], n == 0 ? cpt[1] : ipts[0])) {
        ratio = (p - cpt[0]).GetLength() / L;
        return true;
    }
    for (int k = 0; k + 1 < n; ++k) {
        if (unsigned(k) >= ifs.size() || ifs[k] != face) continue;
        if (on(ipts[k], ipts[k + 1])) {
            ratio = (GetLength(k) + (p - ipts[k]).GetLength()) / L;
            return true;
        }
    }
    // Measured backwards from the end point: on a line of length 10, a point 2 before the end
    // gives (10 - 2) / 10 = 0.8.
    if (face == cf[1] && on(cpt[1], n == 0 ? cpt[0] : ipts[n - 1])) {
        ratio = (L - (p - cpt[1]).GetLength()) / L;
        return true;
    }
    return false;
}

// Scans the whole list, so the entries need not be sorted; a face that does not occur gives 0.
int C3DLine::GetInterPtsNumForOneFace(int face, const cvector<CFaceInfoSort>& list) const {
    int count = 0;
    for (const CFaceInfoSort& e : list)
        if (e.face == face) ++count;
    return count;
}

}  // namespace qorb
