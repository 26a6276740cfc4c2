// Where new and moved points may touch darts: a dart is met by other lines only at its ends, a chain
// of linked darts is not joined to the plain lines of its layer, a dart does not run over a tuck, and
// the points of one dart stay apart on the screen. Every chain walk remembers the lines it has seen,
// so a loop of darts, also one that branches, ends.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::CSeamLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

enum class Chain { complete, refused, closed };

// The end of l farther from p (the start when both are as far).
int FarEnd(const C3DLine& l, const Pnt3& p) { return (l.cpt[1] - p).GetLength() > (l.cpt[0] - p).GetLength() ? 1 : 0; }

// The end of l nearer to p (the start when both are as near).
int NearEnd(const C3DLine& l, const Pnt3& p) { return (l.cpt[1] - p).GetLength() < (l.cpt[0] - p).GetLength() ? 1 : 0; }

// Walks from dart d's end farther from `from` along the darts linked on the layer (or boundary darts),
// appending them to chain. A linked line of another kind but the base feature lines goes to other,
// which refuses by answering true. Stops at a line already seen: back at d the chain is closed.
Chain WalkDartChain(const CSeamLine& net, int d, const Pnt3& from, int layer, cvector<int>& chain,
                    const std::function<bool(int line, const Pnt3& junction)>& other) {
    const int lines = int(net.GetCLineSize());
    std::unordered_set<int> seen{d};
    chain.push_back(d);
    int cur = d, end = FarEnd(net.GetCLine(unsigned(d)), from);
    Pnt3 ref = net.GetCLine(unsigned(d)).cpt[end];
    for (;;) {
        int appended = -1;
        bool backToFirst = false;
        const int count = cur < int(net.cptLinks[end].size()) ? net.GetOneCLineLinkedCLinesCount(end, cur) : 0;
        for (int k = 0; k < count; ++k) {
            const int j = net.GetOneCLineLinkedCLineIdx(end, cur, k);
            if (j < 0 || j >= lines) continue;
            const C3DLine& m = net.GetCLine(unsigned(j));
            if (m.layer != layer && !m.IsBoundary()) continue;
            if (m.IsDartSpl()) {
                if (j == d) backToFirst = true;
                else if (seen.insert(j).second) {
                    chain.push_back(j);
                    appended = j;
                }
            } else if (!m.IsBaseFeatureLine() && other(j, ref)) {
                return Chain::refused;
            }
        }
        if (backToFirst) return Chain::closed;
        if (appended == -1) return Chain::complete;
        cur = appended;
        end = FarEnd(net.GetCLine(unsigned(cur)), ref);
        ref = net.GetCLine(unsigned(cur)).cpt[end];
    }
}

// The chain's last line is a dart that a plain line of the layer crosses.
bool LastDartCrossed(const CSeamLine& net, const cvector<int>& chain, int layer) {
    if (chain.empty()) return false;
    const C3DLine& last = net.GetCLine(unsigned(chain[chain.size() - 1]));
    if (!last.IsDartSpl()) return false;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& m = net.GetCLine(i);
        if (m.layer != layer || m.IsDartSpl() || m.IsBaseFeatureLine()) continue;
        if (std::find(m.interClineIds.begin(), m.interClineIds.end(), last.id) != m.interClineIds.end()) return true;
    }
    return false;
}

} // namespace

void CModelEditEngine::LinkedLinesAtCursor(CPoint point, cvector<int>& out) {
    out.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    CSeamLine& net = model->GetCutLine();
    const bool stale = net.cptLinks[0].size() != net.GetCLineSize() || net.cptLinks[1].size() != net.GetCLineSize();
    net.MakeLineLinks(stale, false);
    cvector<int> picked;
    PickLinesAtCursor(point, picked, false);
    for (int i : picked)
        if (!net.GetCLine(unsigned(i)).IsBaseFeatureLine()) out.push_back(i);
}

bool CModelEditEngine::ConnectCLineEnd(int x, int y, const Pnt3& point) {
    if (!m_pView || (m_pView->GetToolMode() != TOOL_LINE && m_pView->GetToolMode() != TOOL_CURVE)) return true;
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return true;
    const int layer = m_pDoc->GetCurLayerId();
    cvector<int> picked;
    LinkedLinesAtCursor(CPoint(x, y), picked);
    const CSeamLine& net = model->GetCutLine();
    cvector<int> darts;
    for (int i : picked) {
        const C3DLine& l = net.GetCLine(unsigned(i));
        if (l.layer == layer && l.IsDartSpl()) darts.push_back(i);
    }
    if (darts.empty()) return true;
    // A new line touches a dart only at one of its ends.
    if (m_pView->m_nHoverCtrlPt == -1) return false;
    cvector<int> chain;
    for (int d : darts) {
        cvector<int> one;
        if (WalkDartChain(net, d, point, layer, one, [](int, const Pnt3&) { return true; }) == Chain::refused) return false;
        if (LastDartCrossed(net, one, layer)) return false;
        for (int c : one) chain.push_back(c);
    }
    if (m_pView->m_bFirstPoint) return true;
    // The points the line already has may not touch the same chain.
    cvector<Pnt3> placed;
    if (m_pView->GetToolMode() == TOOL_LINE) placed.push_back(m_pView->m_ptSegStart);
    else placed = m_pView->m_CurvePoints;
    for (const Pnt3& p : placed)
        for (int c : chain)
            for (int e = 0; e < 2; ++e)
                if ((net.GetCLine(unsigned(c)).cpt[e] - p).GetLength() < 1e-6) return false;
    return true;
}

bool CModelEditEngine::CheckPointsMove(const cvector<int>& ids, int x, int y, const Pnt3& point) {
    if (!m_pView || !(m_pView->m_bCtrlPtDragged || m_pView->m_bPasteMoving) || ids.empty()) return true;
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return true;
    cvector<int> picked;
    LinkedLinesAtCursor(CPoint(x, y), picked);
    const CSeamLine& net = model->GetCutLine();
    const int lines = int(net.GetCLineSize());
    cvector<int> dartIds;
    std::vector<std::pair<int, int>> ends, ctrls;  // (line, end) and (spline, control point)
    for (int id : ids) {
        if (id < 0) continue;
        if (id / 2 < lines) {
            if (net.GetCLine(unsigned(id / 2)).IsDartSpl()) dartIds.push_back(id);
            else ends.emplace_back(id / 2, id % 2);
            continue;
        }
        int s = -1, j = -1;
        GetFitSplineCtrlPtByPickId(id, s, j);
        if (s < 0 || j < 0) continue;
        const C3DSpline& spl = model->GetOneFitSpline(s);
        const int first = spl.GetCLineSize() > 0 ? net.GetClineIdBySplId(spl.GetCLineId(0)) : -1;
        if (first < 0) return false;
        if (net.GetCLine(unsigned(first)).IsDartSpl()) dartIds.push_back(id);
        else ctrls.emplace_back(s, j);
    }
    const bool dartsMove = CheckDartPointsMove(dartIds, x, y);
    m_pView->m_bMoveAllowed = dartsMove;
    if (!dartsMove) return false;
    if (picked.empty() || (ends.empty() && ctrls.empty())) return true;

    // A plain line linked to the chain is fine when it is moved along at that junction.
    auto movedThere = [&](int line, const Pnt3& junction) {
        const C3DLine& l = net.GetCLine(unsigned(line));
        for (const auto& [li, e] : ends)
            if (li == line && NearEnd(l, junction) == e) return true;
        for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
            const C3DSpline& spl = model->GetOneFitSpline(s);
            if (!spl.IsClineInSplArray(l.id)) continue;
            for (int j = 0; j < spl.GetCtrlPtCount(); ++j)
                if ((spl.GetCtrlPt(j) - junction).GetLength() < 1e-6 &&
                    std::find(ctrls.begin(), ctrls.end(), std::make_pair(s, j)) != ctrls.end())
                    return true;
        }
        return false;
    };
    std::vector<int> layers;
    for (const auto& [li, e] : ends) layers.push_back(net.GetCLine(unsigned(li)).layer);
    for (const auto& [s, j] : ctrls) layers.push_back(model->GetOneFitSpline(s).GetLayerIndex());
    for (int layer : layers) {
        cvector<int> darts;
        for (int i : picked) {
            const C3DLine& l = net.GetCLine(unsigned(i));
            if (l.layer == layer && l.IsDartSpl()) darts.push_back(i);
        }
        if (darts.empty()) continue;
        if (m_pView->m_nHoverCtrlPt == -1) return false;
        for (int d : darts) {
            cvector<int> chain;
            const Chain r = WalkDartChain(net, d, point, layer, chain,
                                          [&](int line, const Pnt3& junction) { return !movedThere(line, junction); });
            if (r == Chain::refused || LastDartCrossed(net, chain, layer)) return false;
        }
    }
    return true;
}

bool CModelEditEngine::CheckDartPointsMove(const cvector<int>& ids, int x, int y) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || ids.empty()) return true;
    const CSeamLine& net = model->GetCutLine();
    const int lines = int(net.GetCLineSize());
    cvector<int> atCursor;
    LinkedLinesAtCursor(CPoint(x, y), atCursor);
    if (atCursor.empty() && PickModelFace(CPoint(x, y), true, 0.001) >= 0) return true;
    CScreenProjection proj;
    if (!proj.Capture(m_pView)) return true;
    const Pnt3 cursor(x, y, 0);

    // One moved dart: its points in order on the screen (the moved one at the cursor), its layer, and
    // for each point the ids of its own lines, which do not count under that point.
    struct Dart {
        std::vector<Pnt3> screen;    // window positions
        std::vector<std::vector<int>> own;
        int layer = 0;
    };
    auto check = [&](const Dart& dart) {
        const int n = int(dart.screen.size());
        std::vector<std::vector<int>> darts(static_cast<size_t>(n));
        std::vector<bool> marked(static_cast<size_t>(n), false);
        for (int k = 0; k < n; ++k) {
            cvector<int> under;
            PickLinesAtCursor(CPoint(int(dart.screen[size_t(k)].x), int(dart.screen[size_t(k)].y)), under, false);
            bool mark = false;
            for (int i : under) {
                const C3DLine& l = net.GetCLine(unsigned(i));
                if (l.layer != dart.layer && !l.IsBoundary()) continue;
                const std::vector<int>& own = dart.own[size_t(k)];
                if (std::find(own.begin(), own.end(), l.id) != own.end()) continue;
                if (l.IsClineTuckType()) return false;
                if (l.IsDartSpl()) darts[size_t(k)].push_back(i);
                else if (!l.IsBaseFeatureLine()) mark = true;
            }
            marked[size_t(k)] = mark;
        }
        // An end point may sit on one dart, at one of its ends; its chain may not close, nor run
        // into a crossed dart, and a plain line linked to it marks the point.
        auto endRule = [&](int k, bool last) {
            const std::vector<int>& on = darts[size_t(k)];
            if (on.size() > 1) return false;
            if (on.empty()) return true;
            const C3DLine& d = net.GetCLine(unsigned(on[0]));
            double sx[2], sy[2], depth = 0;
            for (int e = 0; e < 2; ++e)
                if (!proj.Project(d.cpt[e], sx[e], sy[e], depth)) return false;
            const double h = m_pickDist / 2, px = dart.screen[size_t(k)].x, py = dart.screen[size_t(k)].y;
            const bool at0 = std::fabs(px - sx[0]) < h && std::fabs(py - sy[0]) < h;
            const bool at1 = std::fabs(px - sx[1]) < h && std::fabs(py - sy[1]) < h;
            if (!at0 && !at1) return false;
            cvector<int> chain;
            const Chain r = WalkDartChain(net, on[0], d.cpt[at0 ? 0 : 1], dart.layer, chain, [&](int, const Pnt3&) {
                marked[size_t(k)] = true;
                return false;
            });
            if (r == Chain::closed) return false;
            if (LastDartCrossed(net, chain, dart.layer)) return false;
            if (last)
                for (int c : chain)
                    if (!darts[0].empty() && c == darts[0][0]) return false;
            return true;
        };
        if (!endRule(0, false)) return false;
        for (int k = 1; k + 1 < n; ++k)
            if (!darts[size_t(k)].empty()) return false;
        if (n > 1 && !endRule(n - 1, true)) return false;
        if (std::count(marked.begin(), marked.end(), true) > 1) return false;
        const double h = m_pickDist / 2;
        auto close = [&](int a, int b) {
            return std::fabs(dart.screen[size_t(a)].x - dart.screen[size_t(b)].x) < h &&
                   std::fabs(dart.screen[size_t(a)].y - dart.screen[size_t(b)].y) < h;
        };
        for (int k = 1; k < n; ++k)
            if (close(k, 0)) return false;
        for (int k = 1; k + 1 < n; ++k)
            if (close(k, n - 1)) return false;
        return true;
    };

    for (int id : ids) {
        Dart dart;
        if (id >= 0 && id / 2 < lines) {
            const C3DLine& l = net.GetCLine(unsigned(id / 2));
            dart.layer = l.layer;
            for (int e = 0; e < 2; ++e) {
                double sx = 0, sy = 0, depth = 0;
                if (e == id % 2) dart.screen.push_back(cursor);
                else if (proj.Project(l.cpt[e], sx, sy, depth)) dart.screen.push_back(Pnt3(sx, sy, 0));
                else return false;
                dart.own.push_back({l.id});
            }
        } else {
            int s = -1, j = -1;
            GetFitSplineCtrlPtByPickId(id, s, j);
            if (s < 0 || j < 0) continue;
            const C3DSpline& spl = model->GetOneFitSpline(s);
            dart.layer = spl.GetLayerIndex();
            const int n = spl.GetCtrlPtCount(), segs = spl.GetCLineSize();
            const bool closed = spl.GetMode() == 4;
            for (int k = 0; k < n; ++k) {
                double sx = 0, sy = 0, depth = 0;
                if (k == j) dart.screen.push_back(cursor);
                else if (proj.Project(spl.GetCtrlPt(k), sx, sy, depth)) dart.screen.push_back(Pnt3(sx, sy, 0));
                else return false;
                // Line k - 1 ends at point k and line k starts there.
                std::vector<int> own;
                if (k > 0 && k - 1 < segs) own.push_back(spl.GetCLineId(k - 1));
                else if (k == 0 && closed && segs > 0) own.push_back(spl.GetCLineId(segs - 1));
                if (k < segs) own.push_back(spl.GetCLineId(k));
                dart.own.push_back(own);
            }
        }
        if (!check(dart)) return false;
    }
    return true;
}
