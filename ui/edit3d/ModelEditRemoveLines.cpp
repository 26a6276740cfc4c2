// Taking the selected cut lines and fit splines out of the design: the delete command and the edits
// that replace lines (break, merge) go through these two, lines first, then splines.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/lines/CrossingLists.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::cvector;

namespace {

// The merge (3) and break (18) tools take lines of every shown layer.
bool AnyLayerTool(int mode) { return mode == 3 || mode == 18; }

// Whether a crossing group names the line of id, and the group without it.
bool DropIdFromGroups(cvector<qorb::CInterSectInfoOfCline>& groups, int id) {
    bool changed = false;
    unsigned kept = 0;
    for (unsigned g = 0; g < groups.size(); ++g) {
        cvector<int>& ids = groups[g].clineIds;
        const unsigned before = ids.size();
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.size() != before) changed = true;
        if (ids.empty()) continue;
        if (kept != g) groups[kept] = groups[g];
        ++kept;
    }
    groups.resize(kept);
    return changed;
}

}  // namespace

void CModelEditEngine::RemoveSelCutlines(bool noRecord) {
    if (!m_pDoc || !m_pDoc->GetModel()) return;
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    const int count = int(net.GetCLineSize());

    // Each index once (the first stays), highest first; then the filters.
    cvector<int> sel;
    {
        std::unordered_set<int> seen;
        for (int i : m_selCLines)
            if (seen.insert(i).second) sel.push_back(i);
    }
    std::sort(sel.begin(), sel.end(), [](int a, int b) { return a > b; });
    const int mode = EditToolMode(), layer = m_pDoc->GetCurLayerId();
    cvector<int> listed;
    for (int i : sel) {
        if (i < 0) continue;  // kept by the selection, but names no line
        if (i >= count) continue;
        const C3DLine& l = net.GetCLine(unsigned(i));
        if (l.type == C3DLine::kBoundary) continue;
        if (!AnyLayerTool(mode) && l.layer != layer) continue;
        if (!m_pDoc->IsLayerShow(l.layer)) continue;
        listed.push_back(i);
    }
    RemoveCLines(listed, noRecord);
}

void CModelEditEngine::RemoveCLines(const cvector<int>& indices, bool noRecord) {
    if (!m_pDoc || !m_pDoc->GetModel()) return;
    qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    const int count = int(net.GetCLineSize());
    cvector<int> listed;
    {
        std::unordered_set<int> seen;
        for (int i : indices)
            if (i >= 0 && i < count && seen.insert(i).second) listed.push_back(i);
    }
    std::sort(listed.begin(), listed.end(), [](int a, int b) { return a > b; });
    if (listed.empty()) return;
    // Pick ids number line ends by index: after a removal none of them means what it meant.
    m_selCtrlPtIds.clear();

    // Who names whom: per line id, the indices of the lines whose crossing records or groups name
    // it, in network order. Records are only ever taken away below, so the lists stay sufficient.
    std::unordered_set<int> removedIds;
    for (int i : listed) removedIds.insert(net.GetCLine(unsigned(i)).id);
    std::unordered_map<int, std::vector<int>> holders;
    auto note = [&](int id, int j) {
        if (!removedIds.count(id)) return;
        std::vector<int>& v = holders[id];
        if (v.empty() || v.back() != j) v.push_back(j);
    };
    for (int j = 0; j < count; ++j) {
        const C3DLine& m = net.GetCLine(unsigned(j));
        for (int id : m.interClineIds) note(id, j);
        for (const qorb::CInterSectInfoOfCline& g : m.interSectInfos)
            for (int id : g.clineIds) note(id, j);
    }

    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (int i : listed) {
        const C3DLine copy = net.GetCLine(unsigned(i));
        if (copy.id < 0) continue;
        C3DLine* recorded = nullptr;
        if (!noRecord) {
            pending.lines.push_back(copy);
            pending.lineKinds.push_back(4);
            recorded = &pending.lines.back();
            recorded->interSectInfos.clear();
        }
        auto h = holders.find(copy.id);
        if (h == holders.end()) continue;
        for (int j : h->second) {
            if (j == i) continue;
            C3DLine& m = net.GetCLine(unsigned(j));
            if (recorded) {
                const unsigned np = m.interp.size(), nf = m.interpInFIds.size();
                for (unsigned k = 0; k < m.interClineIds.size(); ++k) {
                    if (m.interClineIds[k] != copy.id) continue;
                    qorb::CInterSectInfoOfCline g;
                    if (k < np) g.pt = m.interp[k];
                    g.clineIds.push_back(m.id);
                    g.faceId = k < nf ? m.interpInFIds[k] : -1;
                    recorded->interSectInfos.push_back(g);
                }
            }
            qorb::DropCrossingsWith(m, copy.id);
            DropIdFromGroups(m.interSectInfos, copy.id);
        }
    }

    // Out of the array in one pass, later lines moving down.
    std::vector<char> marked(size_t(count), 0);
    cvector<int> ids;
    for (int i : listed) marked[size_t(i)] = 1;
    for (int i = 0; i < count; ++i)
        if (marked[size_t(i)]) ids.push_back(net.GetCLine(unsigned(i)).id);
    unsigned to = 0;
    for (int i = 0; i < count; ++i) {
        if (marked[size_t(i)]) continue;
        if (unsigned(i) != to) net.clines[to] = std::move(net.clines[unsigned(i)]);
        ++to;
    }
    net.clines.resize(to);
    net.SetLinesChangedFlag();
    m_selCLines.clear();
    for (int id : ids) RemoveNotchesOnCLine(id);
}

void CModelEditEngine::RemoveSelSplines(bool noRecord) {
    if (!m_pDoc || !m_pDoc->GetModel()) return;
    qorb::ZModel& model = *m_pDoc->GetModel();
    cvector<qorb::C3DSpline>& splines = model.Get3DSplineArray();
    const int n = int(splines.size());
    const int mode = EditToolMode(), layer = m_pDoc->GetCurLayerId();
    std::vector<char> marked(size_t(n), 0);
    for (int s : m_selSplines) {
        if (s < 0 || s >= n) continue;
        const int l = splines[unsigned(s)].GetLayerIndex();
        if (!AnyLayerTool(mode) && l != layer) continue;
        if (m_pDoc->IsLayerShow(l)) marked[size_t(s)] = 1;
    }
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    unsigned to = 0;
    for (int s = 0; s < n; ++s) {
        if (marked[size_t(s)]) {
            if (!noRecord) {
                pending.splines.push_back(splines[unsigned(s)]);
                pending.splineKinds.push_back(4);
            }
            continue;
        }
        if (unsigned(s) != to) splines[to] = splines[unsigned(s)];
        ++to;
    }
    splines.resize(to);
    m_selSplines.clear();
}
