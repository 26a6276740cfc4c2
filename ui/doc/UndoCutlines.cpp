/*
 * Undoes or redoes one recorded change of the model's cut lines and fit splines. Restore binds to
 * the line network, replays the line entries (backwards for undo, forwards for redo) and then the
 * spline entries, which rely on the lines just put back. Two maps spare searches through the
 * network: m_Index gives a line's position by id, m_Holders the lines that list a given id among
 * their links. Lines are therefore changed only through the small editing methods, which keep both
 * maps in step.
 */
#include "ui/doc/UndoCutlines.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/geometry/Polyline.h"
#include "core/lines/CrossingLists.h"
#include "model/ZModel.h"
#include "ui/doc/DocState.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace undo {

namespace {

// Kinds of a set's entries. A changed item is stored twice, its old state before the separator and
// its new one after it: one changed line gives the kinds 5, -1, 5.
enum Kind { kAdded = 3, kRemoved = 4, kChanged = 5, kSeparator = -1 };

// What the restore needs to know of a set: its ids, its separators, and per id the first entry
// before and after the separator.
template <class T, class IdOf>
struct SetView {
    // References into the recorded set, so a view must not outlive it.
    const cvector<T>& items;
    const cvector<int>& kinds;
    // The shorter of the two lists, so that neither is read past its end.
    unsigned count;
    int separator = -1;
    std::unordered_set<int> ids;
    std::unordered_map<int, unsigned> before, after;

    SetView(const cvector<T>& items_, const cvector<int>& kinds_, IdOf idOf)
        : items(items_), kinds(kinds_), count(std::min(items_.size(), kinds_.size())) {
        for (unsigned k = 0; k < count; ++k)
            if (kinds[k] == kSeparator) {
                separator = int(k);
                break;
            }
        for (unsigned k = 0; k < items.size(); ++k) ids.insert(idOf(items[k]));
        for (unsigned k = 0; k < count; ++k) {
            const int id = idOf(items[k]);
            // emplace keeps the first entry of an id. Without a separator, before stays empty and
            // all entries count as after.
            if (separator >= 0 && int(k) < separator) before.emplace(id, k);
            if (int(k) > separator) after.emplace(id, k);
        }
    }
};

int LineId(const C3DLine& l) { return l.id; }
int SplineId(const C3DSpline& s) { return s.GetID(); }

int FindSpline(const cvector<C3DSpline>& list, int id) {
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i].GetID() == id) return int(i);
    return -1;
}

}  // namespace

void CutlineRestore::Bind(qorb::CSeamLine& net) {
    // A different size shows that lines were added or removed elsewhere since the last restore.
    // IndexOf also checks the id at the position it finds.
    if (m_pNet != &net || m_nSize != net.clines.size()) {
        m_pNet = &net;
        Rebuild();
    }
}

void CutlineRestore::Rebuild() {
    m_Index.clear();
    m_Holders.clear();
    const cvector<C3DLine>& lines = m_pNet->clines;
    for (unsigned i = 0; i < lines.size(); ++i) {
        // emplace does not overwrite, so with duplicate ids the map names the first line.
        m_Index.emplace(lines[i].id, int(i));
        NoteLinksOf(lines[i]);
    }
    m_nSize = lines.size();
}

// A position from the map counts only if the line there still has the id. Otherwise the maps are
// rebuilt once and the search repeated; a second mismatch gives -1. A rebuild replaces both maps,
// so no iterator into them may be kept across this call.
int CutlineRestore::IndexOf(int id) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = m_Index.find(id);
        if (it == m_Index.end()) return -1;
        const int i = it->second;
        if (unsigned(i) < m_pNet->clines.size() && m_pNet->clines[i].id == id) return i;
        Rebuild();  // out of step: the network was changed behind our back
    }
    return -1;
}

// One entry per listing: a line that lists the same id twice is noted twice, and ForgetLinksOf
// takes back one entry per listing.
void CutlineRestore::NoteLinksOf(const C3DLine& line) {
    for (int linked : line.interClineIds) m_Holders[linked].push_back(line.id);
}

// Reads the line's own link list, so it must run before the line is overwritten or erased.
void CutlineRestore::ForgetLinksOf(const C3DLine& line) {
    for (int linked : line.interClineIds) {
        auto it = m_Holders.find(linked);
        if (it == m_Holders.end()) continue;
        auto& v = it->second;
        auto at = std::find(v.begin(), v.end(), line.id);
        if (at != v.end()) v.erase(at);
    }
}

// Returns a sorted copy without duplicates, so that callers can remove links, which changes
// m_Holders, while they walk the result.
std::vector<int> CutlineRestore::Holders(int id) const {
    auto it = m_Holders.find(id);
    if (it == m_Holders.end()) return {};
    std::vector<int> ids = it->second;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The line goes to the end of the network, not to the place it once had; OrderLinesOf later puts a
// spline's lines into sequence again.
void CutlineRestore::Append(const C3DLine& line) {
    m_pNet->clines.push_back(line);
    m_nSize = m_pNet->clines.size();
    m_Index.emplace(line.id, int(m_nSize) - 1);
    NoteLinksOf(line);
    m_pNet->SetLinesChangedFlag();
}

void CutlineRestore::EraseAt(int i) {
    cvector<C3DLine>& lines = m_pNet->clines;
    const int id = lines[i].id;
    ForgetLinksOf(lines[i]);
    auto entry = m_Index.find(id);
    // With ids 7, 8, 7, erasing position 0 drops the entry for 7, moves 8 from 1 to 0 and then
    // enters the second 7 at position 1.
    const bool wasFirst = entry != m_Index.end() && entry->second == i;
    if (wasFirst) m_Index.erase(entry);
    lines.erase(lines.begin() + i);
    // The lines behind move up by one; a later line with the same id becomes the first.
    for (unsigned j = unsigned(i); j < lines.size(); ++j) {
        auto it = m_Index.find(lines[j].id);
        if (it == m_Index.end()) {
            if (lines[j].id == id && wasFirst) m_Index.emplace(id, int(j));
        } else if (it->second == int(j) + 1) {
            it->second = int(j);
        }
    }
    m_nSize = lines.size();
    m_pNet->SetLinesChangedFlag();
}

void CutlineRestore::Assign(int i, const C3DLine& line) {
    C3DLine& target = m_pNet->clines[i];
    // Uses the old link list, so it comes before the assignment.
    ForgetLinksOf(target);
    const int oldId = target.id;
    target = line;
    // A new id can change which line comes first for the old id as well as for the new one, so the
    // maps are built afresh.
    if (oldId != line.id) Rebuild();
    else NoteLinksOf(target);
    m_pNet->SetLinesChangedFlag();
}

void CutlineRestore::SwapLines(int i, int j) {
    cvector<C3DLine>& lines = m_pNet->clines;
    std::swap(lines[i], lines[j]);
    // Moves an entry only if it named the old position; with duplicate ids it may name another
    // line and then stays.
    auto fix = [&](int id, int from, int to) {
        auto it = m_Index.find(id);
        if (it != m_Index.end() && it->second == from) it->second = to;
    };
    if (lines[i].id == lines[j].id) return;
    fix(lines[i].id, j, i);
    fix(lines[j].id, i, j);
    m_pNet->SetLinesChangedFlag();
}

// The three lists run in parallel: element j of each belongs to the same crossing, so they must
// grow together.
void CutlineRestore::AddLink(int i, int linkedId, int value, const Pnt3& point) {
    C3DLine& c = m_pNet->clines[i];
    c.interClineIds.push_back(linkedId);
    c.interpInFIds.push_back(value);
    c.interp.push_back(point);
    m_Holders[linkedId].push_back(c.id);
}

void CutlineRestore::RemoveLinks(int i, int linkedId) {
    C3DLine& c = m_pNet->clines[i];
    if (!qorb::DropCrossingsWith(c, linkedId)) return;
    auto it = m_Holders.find(linkedId);
    if (it != m_Holders.end()) {
        auto& v = it->second;
        // Drops all of this line's entries at once, however often it listed the id.
        v.erase(std::remove(v.begin(), v.end(), c.id), v.end());
    }
}

void CutlineRestore::OrderLinesOf(const C3DSpline& spline) {
    const int n = spline.GetCLineSize();
    if (n < 1) return;
    const int a = IndexOf(spline.GetCLineId(0));
    const int b = IndexOf(spline.GetCLineId(n - 1));
    if (a < 0 || b < 0 || b >= a) return;
    for (int i = b, j = a; i < j; ++i, --j) SwapLines(i, j);
}

// Walks from the last entry to the first, so that later changes are taken back before earlier
// ones. An added line is removed, a removed one is put back, and a changed one gets its old state.
void CutlineRestore::UndoLines(const _CutlineSet& set) {
    const SetView<C3DLine, int (*)(const C3DLine&)> view(set.lines, set.lineKinds, LineId);
    bool passed = false;
    for (int k = int(view.count) - 1; k >= 0; --k) {
        const C3DLine& L = set.lines[k];
        switch (set.lineKinds[k]) {
        case kAdded: {
            const int self = IndexOf(L.id);
            for (int holder : Holders(L.id)) {
                const int m = IndexOf(holder);
                if (m < 0 || m == self) continue;
                const C3DLine& M = m_pNet->clines[m];
                // Lines that have entries in this set, and boundary lines, keep their links in
                // this pass.
                if (view.ids.count(M.id) || M.type == C3DLine::kBoundary) continue;
                RemoveLinks(m, L.id);
            }
            for (const qorb::CInterSectInfoOfCline& r : L.interSectInfos)
                for (int e : r.clineIds) {
                    const int c = IndexOf(e);
                    if (c >= 0) RemoveLinks(c, L.id);
                }
            // Looked up again, because positions found before the link changes need not hold after
            // a rebuild.
            const int at = IndexOf(L.id);
            if (at >= 0) EraseAt(at);
            break;
        }
        case kChanged: {
            // Going backwards, the new states come first and each fetches its old state from
            // before. The old states themselves, met after the separator, have nothing left to do.
            // For kinds 5, -1, 5 only entry 2 acts and assigns entry 0.
            if (passed) break;
            auto b = view.before.find(L.id);
            const int at = IndexOf(L.id);
            if (b != view.before.end() && at >= 0) Assign(at, set.lines[b->second]);
            break;
        }
        case kRemoved: {
            for (unsigned j = 0; j < L.interClineIds.size(); ++j) {
                const int c = IndexOf(L.interClineIds[j]);
                // A line that already lists L gets no second link.
                if (c < 0 || IsContainedInVarray(L.id, m_pNet->clines[c].interClineIds)) continue;
                // When a recorded list is too short, -1 and a default point fill the gap, so that
                // the lists in the other line stay equally long.
                AddLink(c, L.id, j < L.interpInFIds.size() ? L.interpInFIds[j] : -1,
                        j < L.interp.size() ? L.interp[j] : Pnt3());
            }
            for (const qorb::CInterSectInfoOfCline& r : L.interSectInfos)
                for (int e : r.clineIds) {
                    if (view.ids.count(e)) continue;
                    const int c = IndexOf(e);
                    // Here the crossing point decides, not the id: two lines may cross more than
                    // once, and each missing point needs its own link.
                    if (c < 0 || IsContainedInVarray(r.pt, m_pNet->clines[c].interp)) continue;
                    AddLink(c, L.id, r.faceId, r.pt);
                }
            Append(L);
            break;
        }
        case kSeparator: passed = true; break;
        default: break;
        }
    }
}

// The counterpart of UndoLines, walking forwards: added lines come back with the links that others
// had to them, removed lines go, and changed lines get their new state from after.
void CutlineRestore::RedoLines(const _CutlineSet& set) {
    const SetView<C3DLine, int (*)(const C3DLine&)> view(set.lines, set.lineKinds, LineId);
    bool passed = false;
    for (unsigned k = 0; k < view.count; ++k) {
        const C3DLine& L = set.lines[k];
        switch (set.lineKinds[k]) {
        case kAdded: {
            for (unsigned j = 0; j < L.interClineIds.size(); ++j) {
                const int c = IndexOf(L.interClineIds[j]);
                if (c < 0) continue;
                AddLink(c, L.id, j < L.interpInFIds.size() ? L.interpInFIds[j] : -1,
                        j < L.interp.size() ? L.interp[j] : Pnt3());
            }
            for (const qorb::CInterSectInfoOfCline& r : L.interSectInfos)
                for (int e : r.clineIds) {
                    const int c = IndexOf(e);
                    // Passes over crossings whose point the other line already holds, such as one
                    // entered by the loop above.
                    if (c < 0 || IsContainedInVarray(r.pt, m_pNet->clines[c].interp)) continue;
                    AddLink(c, L.id, r.faceId, r.pt);
                }
            Append(L);
            break;
        }
        case kChanged: {
            // Going forwards, the old states come first and fetch their new state; the new states
            // behind the separator are passed over.
            if (passed) break;
            auto a = view.after.find(L.id);
            const int at = IndexOf(L.id);
            if (a != view.after.end() && at >= 0) Assign(at, set.lines[a->second]);
            break;
        }
        case kRemoved: {
            const int self = IndexOf(L.id);
            for (int holder : Holders(L.id)) {
                const int m = IndexOf(holder);
                // L itself is left out, as its own lists vanish when it is erased below.
                if (m >= 0 && m != self) RemoveLinks(m, L.id);
            }
            for (const qorb::CInterSectInfoOfCline& r : L.interSectInfos)
                for (int e : r.clineIds) {
                    if (view.ids.count(e)) continue;
                    const int c = IndexOf(e);
                    if (c >= 0 && IsContainedInVarray(L.id, m_pNet->clines[c].interClineIds)) RemoveLinks(c, L.id);
                }
            const int at = IndexOf(L.id);
            if (at >= 0) EraseAt(at);
            break;
        }
        case kSeparator: passed = true; break;
        default: break;
        }
    }
}

// One lambda serves both directions: undo swaps the roles of added and removed and takes the old
// states, redo the new ones. Splines put back go to the end of the list.
void CutlineRestore::RestoreSplines(qorb::ZModel& model, const _CutlineSet& set, bool undo) {
    cvector<C3DSpline>& splines = model.m_FitSplines;
    const SetView<C3DSpline, int (*)(const C3DSpline&)> view(set.splines, set.splineKinds, SplineId);
    bool passed = false;
    auto one = [&](unsigned k) {
        const C3DSpline& S = set.splines[k];
        const int kind = set.splineKinds[k];
        const int putBack = undo ? kRemoved : kAdded;
        const int takeAway = undo ? kAdded : kRemoved;
        if (kind == kSeparator) {
            passed = true;
        } else if (kind == takeAway) {
            // Found by id, since positions in the list may have changed since the recording.
            const int at = FindSpline(splines, S.GetID());
            if (at >= 0) splines.erase(splines.begin() + at);
        } else if (kind == putBack) {
            splines.push_back(S);
            OrderLinesOf(S);
        } else if (kind == kChanged && !passed) {
            const auto& source = undo ? view.before : view.after;
            auto from = source.find(S.GetID());
            const int at = FindSpline(splines, S.GetID());
            if (from == source.end() || at < 0) return;
            splines[at] = set.splines[from->second];
            // The replaced state may list other lines, so their order in the network is checked
            // again.
            OrderLinesOf(splines[at]);
        }
    };
    if (undo)
        for (int k = int(view.count) - 1; k >= 0; --k) one(unsigned(k));
    else
        for (unsigned k = 0; k < view.count; ++k) one(k);
}

void CutlineRestore::Restore(qorb::ZModel& model, const _CutlineSet& set, bool undo) {
    // Must come first: the line methods work on the bound network and need maps that match it.
    Bind(model.GetCutLine());
    if (undo)
        UndoLines(set);
    else
        RedoLines(set);
    // Runs after the lines, because OrderLinesOf can only arrange lines that are back in the
    // network.
    RestoreSplines(model, set, undo);
}

}  // namespace undo
