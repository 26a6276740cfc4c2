/*
 * Keeps layer indices in step when a layer is removed or two are swapped, and makes and tests
 * layer names. Each edit is written as a function from old index to new, which the helpers apply
 * to the model's cut lines and to the pieces with their own lines and refined meshes; the splines
 * are renumbered in a loop of their own. Removal deletes what lies on the layer before it
 * renumbers the rest. A swap first checks that no entity it scans holds the reserved index.
 */
#include "model/LayerEdits.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/ZModel.h"

namespace qorb {

namespace {

// Every cut line of a network and its layer index, moved by f (which returns the new index).
template <class F>
void ForEachLineLayer(CSeamLine& net, F f) {
    // Each line passes through f exactly once, which a swap relies on: a second pass would undo
    // it.
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        C3DLine& l = net.GetCLine(i);
        l.SetLayerIndex(f(l.GetLayerIndex()));
    }
}

bool NetworkHasIndex(const CSeamLine& net, int index) {
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        if (net.GetCLine(i).GetLayerIndex() == index) return true;
    return false;
}

// The piece, its own cut lines and its refined mesh moved to a layer by f.
template <class F>
void MovePiece(ZModel& model, int i, F f) {
    CToyMesh* piece = model.GetUnwrappedMesh(i);
    // With no piece at this position, its refined mesh is left alone too.
    if (!piece) return;
    piece->SetUnwrappedMeshLayerId(f(piece->GetUnwrappedMeshLayerId()));
    ForEachLineLayer(piece->Get3DCline(), f);
    // The refined mesh gets only a new layer id; its cut lines are not visited.
    if (CToyMesh* refined = model.GetRefined3DMesh(i)) refined->SetUnwrappedMeshLayerId(f(refined->GetUnwrappedMeshLayerId()));
}

}  // namespace

void RemoveLayerEntities(ZModel& model, int layer) {
    // Closes the gap the layer leaves: with layer 2 removed, 3 becomes 2, 4 becomes 3, and 0 and 1
    // stay.
    auto down = [layer](int l) { return l > layer ? l - 1 : l; };
    CSeamLine& net = model.GetCutLine();
    // Runs backwards because a deletion moves the later lines down, and those have been checked
    // already. Testing before the decrement also keeps the unsigned index from wrapping at zero.
    for (unsigned i = net.GetCLineSize(); i-- > 0;)
        if (net.GetCLine(i).GetLayerIndex() == layer) net.DeleteCLine(i);
    // Must follow the deletions: a line moved from layer 3 to 2 would otherwise be deleted as part
    // of layer 2.
    ForEachLineLayer(net, down);
    cvector<C3DSpline>& splines = model.Get3DSplineArray();
    // remove_if only shifts the kept splines to the front; erase then cuts off the rest.
    splines.erase(std::remove_if(splines.begin(), splines.end(),
                                 [layer](const C3DSpline& s) { return s.GetLayerIndex() == layer; }),
                  splines.end());
    for (C3DSpline& s : splines) s.SetLayerIndex(down(s.GetLayerIndex()));
    // The last entry is the work piece the model keeps behind the pieces.
    for (int i = model.GetUnwrappedMeshSize() - 2; i >= 0; --i) {
        // Counting down means a deletion cannot make the loop skip a piece.
        const CToyMesh* piece = model.GetUnwrappedMesh(i);
        if (!piece) continue;
        if (piece->GetUnwrappedMeshLayerId() == layer) {
            // The piece and its refined mesh share a position, so both go, or later pairs would no
            // longer match.
            model.DelOneUnwrappedMesh(i);
            model.DelOneRefined3DMesh(i);
        } else {
            MovePiece(model, i, down);
        }
    }
    model.SetLayersCount(model.GetLayersCount() - 1);
    // A current layer above the removed one moves down with its contents: 3 becomes 2 when layer 1
    // goes.
    if (model.GetCurLayerId() > layer) model.SetCurLayerId(std::max(0, model.GetCurLayerId() - 1));
}

// Looks through the model's cut lines, the splines, and the pieces with their own cut lines, and
// stops at the first match.
bool HasSwapLayerIndex(const ZModel& model) {
    if (NetworkHasIndex(model.GetCutLine(), kSwapLayerIndex)) return true;
    for (const C3DSpline& s : model.Get3DSplineArray())
        if (s.GetLayerIndex() == kSwapLayerIndex) return true;
    for (int i = 0; i < model.GetUnwrappedMeshSize(); ++i)
        if (const CToyMesh* piece = model.GetUnwrappedMesh(i);
            piece && (piece->GetUnwrappedMeshLayerId() == kSwapLayerIndex || NetworkHasIndex(piece->Get3DCline(), kSwapLayerIndex)))
            return true;
    return false;
}

bool SwapLayerEntities(ZModel& model, int a, int b) {
    if (a == b) return true;
    // Checked before anything changes, so a false result leaves the model as it was. Equal layers
    // have already returned true without this check.
    if (HasSwapLayerIndex(model)) return false;
    // Maps both ways in one step, so no entity is parked on a spare index: with a = 1 and b = 3, 1
    // becomes 3, 3 becomes 1 and 2 stays.
    auto swap = [a, b](int l) { return l == a ? b : l == b ? a : l; };
    ForEachLineLayer(model.GetCutLine(), swap);
    for (C3DSpline& s : model.Get3DSplineArray()) s.SetLayerIndex(swap(s.GetLayerIndex()));
    // Includes the last entry, the work piece, which removal leaves out.
    for (int i = 0; i < model.GetUnwrappedMeshSize(); ++i) MovePiece(model, i, swap);
    return true;
}

// Tries the plain name first, then adds a counter from 0: for number 3, "层 3", "层 3(0)", "层 3(1)".
// The format drops decimals by rounding, so 2.6 also gives "层 3".
String NewLayerName(const cvector<String>& names, double number) {
    auto taken = [&names](const std::string& n) {
        return std::any_of(names.begin(), names.end(), [&n](const String& s) { return s.str() == n; });
    };
    char buf[64];
    std::snprintf(buf, sizeof buf, "层 %.0f", number);
    if (!taken(buf)) return String(buf);
    for (int k = 0;; ++k) {
        std::snprintf(buf, sizeof buf, "层 %.0f(%d)", number, k);
        if (!taken(buf)) return String(buf);
    }
}

bool IsBlankLayerName(const char* name) {
    // A null name is treated as empty, and an empty name counts as blank.
    for (const char* p = name ? name : ""; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    return true;
}

}  // namespace qorb
