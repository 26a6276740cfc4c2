#pragma once
// Undo and redo of operation code 2: the cut lines and fitted splines that an edit added (kind 3),
// removed (kind 4) or changed (kind 5) go back into the model's network in place, line by line, with
// the links of the other lines to them kept consistent.
//
// Lines are found through an id -> index map of the network and a map from each line id to the lines
// holding a link to it. Both are kept in step with every change made here, so a step costs what its
// own lines cost, not the size of the network; they are rebuilt after the network changed elsewhere
// (Invalidate) or when the network is another one or has another size than they know.
#include <unordered_map>
#include <vector>

#include "qorb/Pnt.h"

struct _CutlineSet;

namespace qorb {
class ZModel;
class CSeamLine;
class C3DLine;
class C3DSpline;
}  // namespace qorb

namespace undo {

class CutlineRestore {
public:
    void Restore(qorb::ZModel& model, const _CutlineSet& set, bool undo);
    // The network was changed by someone else: the maps are rebuilt when next used.
    void Invalidate() { m_pNet = nullptr; }

private:
    void Bind(qorb::CSeamLine& net);
    void Rebuild();
    // The index of the first line with the id, -1 when none.
    int IndexOf(int id);
    void Append(const qorb::C3DLine& line);
    void EraseAt(int i);
    void Assign(int i, const qorb::C3DLine& line);
    void SwapLines(int i, int j);
    void AddLink(int i, int linkedId, int value, const qorb::Pnt3& point);
    void RemoveLinks(int i, int linkedId);
    // The ids of the lines holding a link to id (each once).
    std::vector<int> Holders(int id) const;
    void ForgetLinksOf(const qorb::C3DLine& line);
    void NoteLinksOf(const qorb::C3DLine& line);
    void OrderLinesOf(const qorb::C3DSpline& spline);

    void UndoLines(const _CutlineSet& set);
    void RedoLines(const _CutlineSet& set);
    void RestoreSplines(qorb::ZModel& model, const _CutlineSet& set, bool undo);

    qorb::CSeamLine* m_pNet = nullptr;
    unsigned m_nSize = 0;
    std::unordered_map<int, int> m_Index;
    std::unordered_map<int, std::vector<int>> m_Holders;
};

}  // namespace undo
