// Which lines the points of a curve being drawn lie on, and the rule that a curve touches a chain of
// darts (darts of the layer joined end to end) at one point only.
#include <algorithm>
#include <vector>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kOnLine = 0.01;
constexpr double kSameEnd = 0.0001;

bool IsDartLine(const C3DLine& l) { return l.type == C3DLine::kDart || l.type == C3DLine::kInnerDart; }

// The chain of each dart of the layer: the lowest dart index of its group of darts joined end to end
// (-1 for other lines).
std::vector<int> DartChains(const qorb::CSeamLine& net, int layer) {
    const unsigned n = net.GetCLineSize();
    std::vector<int> chain(n, -1);
    std::vector<int> darts;
    for (unsigned i = 0; i < n; ++i)
        if (IsDartLine(net.GetCLine(i)) && net.GetCLine(i).layer == layer) darts.push_back(int(i)), chain[i] = int(i);
    auto touch = [&](const C3DLine& a, const C3DLine& b) {
        for (int e = 0; e < 2; ++e)
            for (int f = 0; f < 2; ++f)
                if ((a.cpt[e] - b.cpt[f]).GetLength() < kSameEnd) return true;
        return false;
    };
    // Few darts: joining by repeated passes until nothing changes is cheap.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t a = 0; a < darts.size(); ++a)
            for (size_t b = a + 1; b < darts.size(); ++b) {
                const int i = darts[a], j = darts[b];
                if (chain[i] == chain[j] || !touch(net.GetCLine(unsigned(i)), net.GetCLine(unsigned(j)))) continue;
                const int lo = std::min(chain[i], chain[j]), hi = std::max(chain[i], chain[j]);
                for (int d : darts)
                    if (chain[d] == hi) chain[d] = lo;
                changed = true;
            }
    }
    return chain;
}

} // namespace

bool CModelEditEngine::LinkNewCLineEnds(const cvector<Pnt3>& points, const cvector<int>& faces, int layer) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || points.empty() || points.size() != faces.size()) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    // The records of the points before the last stay; the last point's is made now.
    while (m_curvePointLinks.size() >= points.size()) m_curvePointLinks.pop_back();
    while (m_curvePointLinks.size() + 1 < points.size()) m_curvePointLinks.push_back(cvector<int>());
    const Pnt3& p = points[points.size() - 1];
    cvector<int> touched;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        if (l.layer == layer && !l.IsBaseFeatureLine() && l.IsPtIn(p, kOnLine)) touched.push_back(int(i));
    }
    bool dartTouched = false;
    for (int i : touched) dartTouched = dartTouched || IsDartLine(net.GetCLine(unsigned(i)));
    if (dartTouched) {
        const std::vector<int> chain = DartChains(net, layer);
        for (int i : touched) {
            if (chain[unsigned(i)] < 0) continue;
            for (unsigned k = 0; k + 1 < points.size(); ++k)
                for (int j : m_curvePointLinks[k])
                    if (unsigned(j) < chain.size() && chain[unsigned(j)] == chain[unsigned(i)]) return false;
        }
    }
    m_curvePointLinks.push_back(touched);
    return true;
}
