// The segments of the cut lines between their crossings, and the second network built from them
// for region selection: every border segment, and every segment of an ordinary line that no border
// segment already covers and that does not itself run along the mesh boundary.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/geometry/Distance.h"
#include "model/ZModel.h"

namespace qorb {

namespace {

double Dist2(const Pnt3& a, const Pnt3& b) {
    const Pnt3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool Near(const Pnt3& a, const Pnt3& b) { return Dist2(a, b) < 0.0001; }

// Same ends and faces forwards; then inner point k against inner point k.
bool EndsForwards(const CNewCline& a, const CNewCline& b) {
    return Near(a.cpt[0], b.cpt[0]) && Near(a.cpt[1], b.cpt[1]) && a.cf[0] == b.cf[0] && a.cf[1] == b.cf[1];
}

bool EndsBackwards(const CNewCline& a, const CNewCline& b) {
    return Near(a.cpt[1], b.cpt[0]) && Near(a.cpt[0], b.cpt[1]) && a.cf[1] == b.cf[0] && a.cf[0] == b.cf[1];
}

bool InnerMatch(const CNewCline& a, const CNewCline& b, bool reversed) {
    const unsigned n = a.ipts.size();
    for (unsigned k = 0; k < n; ++k)
        if (Dist2(a.ipts[k], b.ipts[reversed ? n - 1 - k : k]) > 0.0001) return false;
    return true;
}

bool EqualSegments(const CNewCline& a, const CNewCline& b) {
    if (a.ipts.size() != b.ipts.size()) return false;
    // A forward match of the ends decides: the reverse is tried only when the ends differ.
    if (EndsForwards(a, b)) return InnerMatch(a, b, false);
    return EndsBackwards(a, b) && InnerMatch(a, b, true);
}

// Segments indexed by their pair of end faces (either order), which both directions of the
// equality test need to share.
class SegmentIndex {
public:
    explicit SegmentIndex(const cvector<CNewCline>& list) : m_list(list) {
        for (unsigned i = 0; i < list.size(); ++i) m_byFaces[Key(list[i])].push_back(i);
    }
    bool HasEqual(const CNewCline& s) const {
        auto it = m_byFaces.find(Key(s));
        if (it == m_byFaces.end()) return false;
        for (unsigned i : it->second)
            if (EqualSegments(s, m_list[i])) return true;
        return false;
    }

private:
    static std::uint64_t Key(const CNewCline& s) {
        const std::uint32_t a = std::uint32_t(s.cf[0]), b = std::uint32_t(s.cf[1]);
        return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
    }
    const cvector<CNewCline>& m_list;
    std::unordered_map<std::uint64_t, std::vector<unsigned>> m_byFaces;
};

// Whether a segment of an ordinary line runs along the mesh boundary, which the border lines
// already cover. Ids that name no element count as interior, so such a segment is kept.
class BoundaryTest {
public:
    explicit BoundaryTest(const ZBaseMesh& mesh) : m(mesh) {}

    bool RunsAlong(const CNewCline& s) const {
        const Pnt3 &start = s.cpt[0], &end = s.cpt[1];
        const int fs = s.cf[0], fe = s.cf[1];
        const bool bs = BoundaryFace(fs), be = BoundaryFace(fe);
        if (!bs && !be) return false;
        if (bs && be) {
            if (!OnEdge(start, LastBoundaryEdge(fs)) || !OnEdge(end, LastBoundaryEdge(fe))) return false;
        } else if (bs) {
            if (!OnEdge(start, LastBoundaryEdge(fs)) || !AtLastBoundaryVertex(end, fe)) return false;
        } else {
            if (!OnEdge(end, LastBoundaryEdge(fe)) || !AtLastBoundaryVertex(start, fs)) return false;
        }

        const unsigned k = s.ipts.size() < s.edges.size() ? s.ipts.size() : s.edges.size();
        for (unsigned i = 0; i < k; ++i) {
            const int e = s.edges[i];
            if (!ValidEdge(e)) return false;
            if (m.GetE(e).IsBoundary()) continue;
            bool anyBoundaryEnd = false;
            for (int j = 0; j < 2; ++j) {
                const int v = m.GetE(e).p(j);
                if (!ValidVert(v) || !m.GetV(v).IsOnBoundary()) continue;
                anyBoundaryEnd = true;
                if (Dist2(m.GetV(v).Co3d(), s.ipts[i]) > 1e-8) return false;
            }
            if (!anyBoundaryEnd) return false;
        }
        if (k == 0) return false;

        if (Dist2(start, s.ipts[0]) > 1e-6 && !OnAnyBoundaryEdge(Mid(start, s.ipts[0]), fs)) return false;
        for (unsigned i = 0; i + 1 < k; ++i) {
            if (Dist2(s.ipts[i], s.ipts[i + 1]) <= 1e-6) continue;
            const int f = m.GetEdgeIdByEdge(s.edges[i], s.edges[i + 1]);
            if (f == -1) continue;
            if (!OnAnyBoundaryEdge(Mid(s.ipts[i], s.ipts[i + 1]), f)) return false;
        }
        if (Dist2(end, s.ipts[k - 1]) > 1e-6 && !OnAnyBoundaryEdge(Mid(end, s.ipts[k - 1]), fe)) return false;
        return true;
    }

private:
    static Pnt3 Mid(const Pnt3& a, const Pnt3& b) { return (a + b) * 0.5; }
    bool ValidFace(int f) const { return f >= 0 && f < m.GetFSize(); }
    bool ValidEdge(int e) const { return e >= 0 && e < m.GetESize(); }
    bool ValidVert(int v) const { return v >= 0 && v < m.GetVSize(); }
    bool BoundaryFace(int f) const { return ValidFace(f) && m.GetF(f).IsBoundary(); }

    bool OnEdge(const Pnt3& p, int e) const {
        if (!ValidEdge(e)) return false;
        const ZEdge& edge = m.GetE(e);
        if (!ValidVert(edge.p(0)) || !ValidVert(edge.p(1))) return false;
        return GetDistFromPt2Line(p, m.GetV(edge.p(0)).Co3d(), m.GetV(edge.p(1)).Co3d()) < 0.0001;
    }
    int LastBoundaryEdge(int f) const {
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            const int e = m.GetF(f).GetEdgeRef(i);
            if (ValidEdge(e) && m.GetE(e).IsBoundary()) found = e;
        }
        return found;
    }
    bool AtLastBoundaryVertex(const Pnt3& p, int f) const {
        if (!ValidFace(f)) return false;
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            const int v = m.GetF(f).p(i);
            if (ValidVert(v) && m.GetV(v).IsOnBoundary()) found = v;
        }
        return found >= 0 && Dist2(p, m.GetV(found).Co3d()) < 1e-8;
    }
    bool OnAnyBoundaryEdge(const Pnt3& p, int f) const {
        if (!ValidFace(f)) return false;
        for (int i = 0; i < 3; ++i) {
            const int e = m.GetF(f).GetEdgeRef(i);
            if (ValidEdge(e) && m.GetE(e).IsBoundary() && OnEdge(p, e)) return true;
        }
        return false;
    }

    const ZBaseMesh& m;
};

}  // namespace

void ZModel::SetNewClineArray() {
    if (!m_Model.IsBoundaryFlagSet()) m_Model.SetBoundaryFlag(0, 0, 0);
    const cvector<C3DLine>& lines = m_CutLine.clines;
    for (const C3DLine& l : lines)
        if (l.type == C3DLine::kBoundary)
            for (const CNewCline& s : l.subClines) m_NewClines.push_back(s);

    // Newness is judged against the list as it stands now, so two ordinary lines sharing a segment
    // both contribute it.
    std::vector<std::vector<char>> fresh(lines.size());
    {
        const SegmentIndex listed(m_NewClines);
        for (unsigned i = 0; i < lines.size(); ++i) {
            const C3DLine& l = lines[i];
            if (l.type == C3DLine::kBoundary || l.IsBaseFeatureLine()) continue;
            fresh[i].resize(l.subClines.size());
            for (unsigned k = 0; k < l.subClines.size(); ++k) fresh[i][k] = !listed.HasEqual(l.subClines[k]);
        }
    }
    const BoundaryTest boundary(m_Model);
    for (unsigned i = 0; i < lines.size(); ++i) {
        const C3DLine& l = lines[i];
        for (unsigned k = 0; k < fresh[i].size(); ++k)
            if (fresh[i][k] && !boundary.RunsAlong(l.subClines[k])) m_NewClines.push_back(l.subClines[k]);
    }
}

void ZModel::CreateNewCline() {
    m_NewClines.clear();
    m_SegmentNet.clines.clear();
    SetNewClineArray();
    m_SegmentNet.clines.reserve(m_NewClines.size());
    for (unsigned i = 0; i < m_NewClines.size(); ++i) {
        const CNewCline& s = m_NewClines[i];
        C3DLine line;
        line.cpt[0] = s.cpt[0];
        line.cpt[1] = s.cpt[1];
        line.cf[0] = s.cf[0];
        line.cf[1] = s.cf[1];
        line.edges = s.edges;
        line.ipts = s.ipts;
        line.ifs = s.ifs;
        line.type = s.type;
        line.layer = s.layer;
        line.fatherId = s.fatherId;
        line.sourceType = s.sourceType;
        line.id = int(i);
        m_SegmentNet.clines.push_back(line);
    }
    m_SegmentNet.SetLinesChangedFlag();
    m_SegmentNet.MakeLineLinks(true, true);
    m_SegmentNet.DleLinesNotInClosedLoop();
}

}  // namespace qorb
