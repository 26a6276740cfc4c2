// Tidying a network after its links are built: point-like lines go, lines that do not close a loop
// become darts, the ends lying on other lines are recorded with their position along those lines, and
// a cut line can be broken in two at a point.
#include <algorithm>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/lines/CSeamLine.h"
#include "core/lines/SeamCrossingRules.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

// Lines of these types take no part in the end-on-line records: neither their crossings nor their
// ends are looked at.
bool EndsOnlyType(int type) {
    return type == C3DLine::kBoundary || type == C3DLine::kCentral || type == C3DLine::kBaseFeature;
}

}  // namespace

// Both tests are needed: a ring's ends coincide too, but a ring 40 long fails the length test and
// stays.
void CSeamLine::DeletePointCLines() {
    unsigned i = 0;
    while (i < clines.size()) {
        const C3DLine& l = clines[i];
        if ((l.cpt[0] - l.cpt[1]).GetLength() < double(0.001f) && l.GetLength() < 0.0001) {
            // The id is read through a reference into clines, so this must come before the erase
            // moves another line into that place.
            DeleteInterInfo(l.id);
            clines.erase(clines.begin() + i);
            m_idPositions.Touch();
        } else {
            ++i;
        }
    }
}

// Sweeps until nothing changes, since a line turned into a dart no longer holds the lines linked
// to it. In an open chain a-b-c, a has a free end and becomes a dart, then b has lost its
// neighbour and follows, then c. Each change marks one more line as out, so the sweeps end.
void CSeamLine::DleLinesNotInClosedLoop() {
    const unsigned L = clines.size();
    std::vector<char> out(L, 0), remove(L, 0);
    // An end is free when no link leads to a line that still counts. Boundaries and inner darts
    // count although they are not converted here, so a line ending on a boundary is held at that
    // end. Links are positions in clines.
    auto endsFree = [&](int e, unsigned i) {
        const cvector<int>& links = Links(e, int(i));
        int count = 0;
        for (int j : links)
            if (j >= 0 && unsigned(j) < L && !out[j] && clines[j].type != C3DLine::kDart &&
                clines[j].type != C3DLine::kTuck)
                ++count;
        return count == 0;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (unsigned i = 0; i < L; ++i) {
            if (out[i]) continue;
            C3DLine& l = clines[i];
            // Tested before the type, so a dart or boundary shrunk to a point goes too. It is only
            // marked here, because erasing it now would shift the positions the links refer to.
            if ((l.cpt[0] - l.cpt[1]).GetLength() < 1e-6 && l.GetLength() < 0.0001) {
                out[i] = remove[i] = 1;
                changed = true;
                continue;
            }
            const int t = l.type;
            if (t == C3DLine::kDart || t == C3DLine::kBoundary || t == C3DLine::kInnerDart || t == C3DLine::kTuck)
                continue;
            for (int e = 0; e < 2; ++e)
                if (endsFree(e, i)) {
                    l.type = C3DLine::kDart;
                    out[i] = 1;
                    changed = true;
                    break;
                }
        }
    }
    // A removed line leaves no crossing behind that names it.
    cvector<C3DLine> kept;
    cvector<int> gone;
    for (unsigned i = 0; i < L; ++i) {
        if (remove[i])
            gone.push_back(clines[i].id);
        else
            kept.push_back(clines[i]);
    }
    if (gone.empty()) return;
    clines = kept;
    m_idPositions.Touch();
    // By now clines holds only the kept lines, so crossing records survive when a kept line still
    // carries the same id.
    for (int id : gone)
        if (!IsCLineExist(id)) DeleteInterInfo(id);
}

// Needed before JudgeEndPointOnOtherCline is run again: that method only appends, so an end would
// otherwise list the same line twice.
void CSeamLine::ClearEndPointInformation() {
    for (C3DLine& l : clines) {
        if (EndsOnlyType(l.type)) continue;
        for (int e = 0; e < 2; ++e) {
            l.cptOnCline[e] = false;
            l.cptOnClineIds[e].clear();
            l.cptOnClineRatios[e].clear();
        }
    }
}

// Each crossing recorded on a line R is compared with the ends of the line it names. An end within
// 0.001 is noted as lying on R, with its position as a ratio of R's length, 0 at the start and 1
// at the end. Ids and ratios are appended in pairs.
void CSeamLine::JudgeEndPointOnOtherCline(const ZBaseMesh* mesh) {
    if (!mesh) return;
    for (unsigned r = 0; r < clines.size(); ++r) {
        if (EndsOnlyType(clines[r].type)) continue;
        const unsigned m = std::min({clines[r].interp.size(), clines[r].interClineIds.size(),
                                     clines[r].interpInFIds.size()});
        for (unsigned j = 0; j < m; ++j) {
            const C3DLine& R = clines[r];
            const Pnt3 x = R.interp[j];
            const int f = R.interpInFIds[j];
            C3DLine* P = GetCLineById(R.interClineIds[j]);
            if (!P || EndsOnlyType(P->type)) continue;
            const double len = R.GetLength();
            if (!(len > 0)) continue;  // no position along a line of length 0
            for (int l = 0; l < 2; ++l) {
                if ((x - P->cpt[l]).GetLength() >= 0.001) continue;
                bool found = false;
                double ratio = 0;
                if (f == R.cf[0]) {
                    const double d = (R.cpt[0] - x).GetLength();
                    if (d >= 0.001) {
                        ratio = d / len;
                        found = true;
                    }
                } else if (f == R.cf[1]) {
                    const double d = (R.cpt[1] - x).GetLength();
                    if (d >= 0.001) {
                        ratio = 1 - d / len;
                        found = true;
                    }
                } else if (R.edges.size() > 1) {
                    const unsigned n = std::min(R.ipts.size(), R.edges.size());
                    double run = n > 0 ? (R.ipts[0] - R.cpt[0]).GetLength() : 0;
                    for (unsigned k = 0; k + 1 < n; ++k) {
                        if (seamcross::SharedFace(*mesh, R.edges[k], R.edges[k + 1]) == f) {
                            ratio = (run + (R.ipts[k] - x).GetLength()) / len;
                            found = true;
                            break;
                        }
                        run += (R.ipts[k + 1] - R.ipts[k]).GetLength();
                    }
                }
                if (!found) continue;
                const int rid = R.id;
                P->cptOnCline[l] = true;
                P->cptOnClineIds[l].push_back(rid);
                P->cptOnClineRatios[l].push_back(ratio);
                break;
            }
        }
    }
}

// Turns the face into a position for BreakAt. Crossed faces are searched before the two end faces,
// and the first match wins; a face not on the line fails.
bool CSeamLine::BreakOneClineIntoTwo(const C3DLine& L, Pnt3 P, int face, C3DLine& first, C3DLine& second) {
    if (L.type != C3DLine::kCuttingLine && L.type != C3DLine::kDart) return false;
    const int m = int(L.ifs.size());
    int pos = -2;
    for (int k = 0; k < m; ++k)
        if (L.ifs[k] == face) {
            pos = k;
            break;
        }
    if (pos == -2) {
        if (face == L.cf[0])
            pos = -1;
        else if (face == L.cf[1])
            pos = m;
        else
            return false;
    }
    return BreakAt(L, P, pos, 0, first, second);
}

// Position pos: -1 the start face, 0 .. m-1 the crossed faces, m the end face. A retry moves on only in
// the direction of the first one, so a point at a sharp bend (beyond the stretch in one face, before it
// in the next) cannot send the search back and forth for ever.
bool CSeamLine::BreakAt(const C3DLine& L, const Pnt3& P, int pos, int step, C3DLine& first, C3DLine& second) {
    const int n = int(L.ipts.size()), m = int(L.ifs.size());
    Pnt3 Q;
    for (;;) {
        Pnt3 A, B;
        if (pos == -1) {
            A = L.cpt[0];
            B = L.cpt[1];
            // Edge points almost on top of A are skipped because they give no usable direction;
            // the far end of the line is the fallback.
            for (int k = 0; k < n; ++k)
                if ((L.ipts[k] - A).GetLength() > 1e-5) {
                    B = L.ipts[k];
                    break;
                }
        } else if (pos == m) {
            A = L.cpt[1];
            B = L.cpt[0];
            for (int k = n; k-- > 0;)
                if ((L.ipts[k] - A).GetLength() > 1e-5) {
                    B = L.ipts[k];
                    break;
                }
        } else {
            if (pos >= n) return false;  // crossed faces beyond the edge points: a damaged line
            A = L.ipts[pos];
            B = L.cpt[1];
            for (int k = pos + 1; k <= n - 2; ++k)
                if ((L.ipts[k] - A).GetLength() >= 1e-5) {
                    B = L.ipts[k];
                    break;
                }
        }
        Pnt3 d = B - A;
        if (d.GetLength() < 0.001) d = d * 10000;
        const Pnt3 u = d.Normalize();
        // Q is P projected onto the line through A and B. In a crossed face with A at 0 and B at
        // 10, a projection at 4 stays, one at 12 moves on to the next face, and one at -3 goes
        // back to the previous face.
        Q = A + u * (P - A).dotmultiple(u);
        const double qa = (Q - A).GetLength(), qb = (Q - B).GetLength(), ab = (B - A).GetLength();
        int next = pos, dir = 0;
        if (qa > ab && qa >= qb) {
            dir = 1;
            if (pos == -1)
                next = n == 0 ? -2 : (n <= 2 || m == 0 ? m : 0);
            else if (pos < m)
                next = pos + 1 < m ? pos + 1 : m;
            else
                next = -2;
        } else if (qb > ab && qb > qa) {
            dir = -1;
            if (pos == m)
                next = n == 0 ? -2 : (n <= 2 || m == 0 ? -1 : m - 1);
            else if (pos >= 0)
                next = pos - 1 >= 0 ? pos - 1 : -1;
            else
                next = -2;
        }
        // Also stops when there is no further face to try or the direction would turn round; the
        // last Q then stands, even if it lies outside its stretch.
        if (dir == 0 || next == -2 || (step != 0 && dir != step)) break;
        step = dir;
        pos = next;
    }
    const int f = pos == -1 ? L.cf[0] : pos == m ? L.cf[1] : L.ifs[pos];

    // L must be a different object from first and second, since both are overwritten while L is
    // still being read.
    first.ClearCline();
    second.ClearCline();
    first.layer = second.layer = L.layer;
    first.type = second.type = L.type;
    first.cf[0] = L.cf[0];
    first.cf[1] = f;
    first.cpt[0] = L.cpt[0];
    first.cpt[1] = Q;
    second.cf[0] = f;
    second.cf[1] = L.cf[1];
    second.cpt[0] = Q;
    second.cpt[1] = L.cpt[1];
    if (pos == -1) {
        second.edges = L.edges;
        second.ipts = L.ipts;
        second.ifs = L.ifs;
    } else if (pos == m) {
        first.edges = L.edges;
        first.ipts = L.ipts;
        first.ifs = L.ifs;
    } else {
        // The broken face goes into neither list of crossed faces, being the end face of first and
        // the start face of second. With 3 crossed faces, 4 edges and pos 1, first gets face 0 and
        // edges 0 and 1, second gets face 2 and edges 2 and 3.
        for (int k = 0; k < pos; ++k) first.ifs.push_back(L.ifs[k]);
        for (int k = 0; k <= pos && k < int(L.edges.size()); ++k) first.edges.push_back(L.edges[k]);
        for (int k = 0; k <= pos && k < n; ++k) first.ipts.push_back(L.ipts[k]);
        for (int k = pos + 1; k < m; ++k) second.ifs.push_back(L.ifs[k]);
        for (int k = pos + 1; k < int(L.edges.size()); ++k) second.edges.push_back(L.edges[k]);
        for (int k = pos + 1; k < n; ++k) second.ipts.push_back(L.ipts[k]);
    }
    first.id = GetNewId();
    second.id = GetNewId();
    ConverIntersectionInfoFormOriCLToNewLines(L, first);
    ConverIntersectionInfoFormOriCLToNewLines(L, second);
    return true;
}

}  // namespace qorb
