// The edit commands of the 3D view that act on the selection: copy and paste of cut lines between
// layers, delete of the selected element, delete all, mirror, and the reset after a model rescale.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::CToyMesh;
using qorb::cvector;

// A crossing may be listed by just one of its two lines. Where the other line lists it and the
// copied one does not, the copy takes a record of it in interSectInfos, from which PasteCutlines
// later restores the link. With nothing selected the method returns before clearing, so the
// previous clipboard stays.
void CModelView::CopyCutlines() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    cvector<int>& sel = m_EditEngine.m_selCLines;
    if (!model || !doc || (sel.empty() && m_EditEngine.m_selSplines.empty())) return;
    {
        cvector<int> once;
        std::unordered_set<int> seen;
        // The insert succeeds for the first sighting of an index, so the order of picking is kept:
        // 7, 3, 7 becomes 7, 3.
        for (int i : sel)
            if (seen.insert(i).second) once.push_back(i);
        sel = once;
    }
    m_ClipLines.clear();
    m_ClipSplines.clear();
    const qorb::CSeamLine& net = model->GetCutLine();
    const unsigned n = net.GetCLineSize();
    // Which lines list each copied id among their crossings: one pass over the network.
    std::unordered_map<int, std::vector<unsigned>> listers;
    std::unordered_set<int> wanted;
    for (int i : sel)
        if (i >= 0 && unsigned(i) < n) wanted.insert(net.GetCLine(unsigned(i)).id);
    // As j only rises, comparing with the last entry is enough to enter a line once, even if it
    // lists the same id twice. Its separate crossings are still found one by one in the loop over
    // k.
    for (unsigned j = 0; j < n; ++j)
        for (int id : net.GetCLine(j).interClineIds)
            if (wanted.count(id) && (listers[id].empty() || listers[id].back() != j)) listers[id].push_back(j);
    for (int i : sel) {
        if (i < 0 || unsigned(i) >= n) continue;
        C3DLine copy = net.GetCLine(unsigned(i));
        const std::unordered_set<int> own(copy.interClineIds.begin(), copy.interClineIds.end());
        for (unsigned j : listers[copy.id]) {
            const C3DLine& L = net.GetCLine(j);
            // When the copied line lists L itself, its own interClineIds already carry the
            // crossing, and a record would enter it a second time.
            if (own.count(L.id)) continue;
            for (unsigned k = 0; k < L.interClineIds.size(); ++k) {
                if (L.interClineIds[k] != copy.id) continue;
                qorb::CInterSectInfoOfCline record;
                // The points and faces run parallel to the ids but may be shorter. A missing point
                // leaves the record's default, a missing face gives -1.
                if (k < L.interp.size()) record.pt = L.interp[k];
                record.clineIds.push_back(L.id);
                record.faceId = k < L.interpInFIds.size() ? L.interpInFIds[k] : -1;
                copy.interSectInfos.push_back(record);
            }
        }
        m_ClipLines.push_back(copy);
    }
    for (int s : m_EditEngine.m_selSplines)
        if (s >= 0 && s < model->GetFitsplineVarraySize()) m_ClipSplines.push_back(model->GetOneFitSpline(s));
}

void CModelView::PasteCutlines() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc || (m_ClipLines.empty() && m_ClipSplines.empty())) return;
    qorb::CSeamLine& net = model->GetCutLine();
    // The layer copied from is read off the first line, or, with splines alone, off the first
    // spline's first line as it stands in the network now. It stays -1 if that line is gone, and
    // nothing is pasted.
    int source = -1;
    if (!m_ClipLines.empty()) {
        source = m_ClipLines[0].layer;
    } else if (m_ClipSplines[0].GetCLineSize() > 0) {
        if (const C3DLine* l = net.GetCLineById(m_ClipSplines[0].GetCLineId(0))) source = l->layer;
    }
    const int layer = doc->GetCurLayerId();
    if (layer == source || layer == -1 || source == -1) return;

    _CutlineSet& pending = doc->State().m_Pending.cutlines;
    std::unordered_set<int> ofSplines;
    for (const C3DSpline& s : m_ClipSplines)
        for (int id : s.m_ClineIds) ofSplines.insert(id);
    std::unordered_map<int, unsigned> clipById;
    for (unsigned k = 0; k < m_ClipLines.size(); ++k) clipById.emplace(m_ClipLines[k].id, k);
    // A copy of clipboard line k as a new line of the current layer; its new id.
    auto pasteLine = [&](unsigned k) {
        C3DLine copy = m_ClipLines[k];
        copy.id = net.GetNewId();
        copy.layer = layer;
        for (const qorb::CInterSectInfoOfCline& r : copy.interSectInfos) {
            if (r.clineIds.empty()) continue;
            // The recorded line is looked up by id because it may have been deleted since the
            // copy; then the crossing is dropped. The three lists are extended together, since
            // CopyCutlines reads them by one common index.
            if (C3DLine* other = net.GetCLineById(r.clineIds[0])) {
                other->interClineIds.push_back(copy.id);
                other->interpInFIds.push_back(r.faceId);
                other->interp.push_back(r.pt);
            }
        }
        net.clines.push_back(copy);
        net.SetLinesChangedFlag();
        // The pending lists run in parallel, one kind per line, so both must grow together. The
        // splines below follow the same rule.
        pending.lines.push_back(copy);
        pending.lineKinds.push_back(3);
        return copy.id;
    };
    for (unsigned k = 0; k < m_ClipLines.size(); ++k)
        if (!ofSplines.count(m_ClipLines[k].id)) pasteLine(k);
    for (const C3DSpline& s : m_ClipSplines) {
        C3DSpline copy = s;
        copy.m_nId = model->GetNewFitSplineID();
        copy.SetLayerIndex(layer);
        cvector<int> ids;
        for (int id : s.m_ClineIds) {
            auto it = clipById.find(id);
            // A line outside the clipboard keeps its old id in the new spline. A line that two
            // splines share is pasted once for each of them.
            ids.push_back(it != clipById.end() ? pasteLine(it->second) : id);
        }
        copy.SetClineIdOf3DSpline(ids);
        model->AddA3DSpline(copy);
        pending.splines.push_back(copy);
        pending.splineKinds.push_back(3);
    }
    // Read after the last paste, so that it covers every id handed out above.
    pending.maxLineId = net.GetMaxId();
    m_EditEngine.RecordUndo(2, nullptr);
}

// Returns true only if an arrow was really erased, which DeleteSelected uses to decide whether
// there is a step to record. Picked control points block the deletion, and so does any tool other
// than TOOL_UNWRAP.
bool CModelView::DeleteSelectedGrainLine() {
    if (!m_bShowGrainLines || (m_nToolMode != TOOL_NONE && m_nToolMode != TOOL_UNWRAP)) return false;
    if (!m_EditEngine.m_selCtrlPtIds.empty() || !m_pArrowMesh) return false;
    if (m_nArrowIndex < 0 || m_nArrowIndex >= int(m_pArrowMesh->m_Arrows.size())) return false;
    m_pArrowMesh->m_Arrows.erase(m_pArrowMesh->m_Arrows.begin() + m_nArrowIndex);
    return true;
}

// Handles one kind of element per call, tried in a fixed order: notch, grain line arrow, mark
// point, cut lines, pencil line. The first kind that qualifies ends the call, so a picked notch is
// deleted before selected cut lines are even looked at.
void CModelView::DeleteSelected() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return;
    const int entries = model->GetUnwrappedMeshSize();
    // A current piece that belongs to another layer stops the whole command, whatever else is
    // selected.
    if (CToyMesh* current = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx()))
        if (current->GetUnwrappedMeshLayerId() != doc->GetCurLayerId()) return;
    UpdateLayoutPatterns();
    RenderLayoutView();
    _PendingUndo& pending = doc->State().m_Pending;
    const bool waiting = m_EditEngine.m_patchMesh.GetVSize() > 0;

    if (m_nSelNotch >= 0 && m_bShowNotches && !m_bDragging) {
        const bool removed = m_EditEngine.RemoveNotchesByKey(m_nSelNotch, m_bNotchGroupSelected);
        m_nSelNotch = -1;
        m_bNotchDragging = false;
        if (removed) m_EditEngine.RecordNotchStep(6);
        Render();
        RenderPatView();
        return;
    }
    if (m_nArrowIndex >= 0 && m_bShowGrainLines) {
        CToyMesh* piece = m_pArrowMesh;
        // Undo is kept for arrows of real pieces only. While m_patchMesh holds vertices, or when
        // the arrow lies on it, the arrow is erased without a step.
        const bool onPiece = !waiting && piece && piece != &m_EditEngine.m_patchMesh;
        const size_t backups = pending.arrows.size();
        // An arrow step needs the list before and after the deletion, so this copy must be taken
        // before the erase.
        if (onPiece) pending.arrows.push_back(piece->m_Arrows);
        const bool erased = DeleteSelectedGrainLine();
        m_bArrowDragged = false;
        // A Delete that erased nothing (the picked arrow is gone already, or the tool or a picked
        // control point keeps it) is no step: its undo would change nothing.
        if (onPiece && !erased) pending.arrows.resize(backups);
        if (onPiece && erased) {
            pending.arrows.push_back(piece->m_Arrows);
            cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            m_EditEngine.RecordUndo(10, &ids);
        }
        RenderPatView();
        Render();
        return;
    }
    if (doc->State().m_nSelMark >= 0) {
        m_EditEngine.DeleteSelMarkPoints(model->GetSelUnwrappedMeshIdx(), doc->State().m_nSelMark);
        m_bMarkMoved = false;
        Render();
        RenderPatView();
        return;
    }
    if (!m_EditEngine.m_selCLines.empty() && m_bShowCutLines && m_nToolMode != TOOL_DOCK && !m_bDragging) {
        // The line count tells whether anything went. If it is unchanged, the selection stays and
        // no step is recorded.
        const unsigned before = model->GetCutLine().GetCLineSize();
        m_EditEngine.RemoveSelCutlines(false);
        m_EditEngine.RemoveSelSplines(false);
        if (model->GetCutLine().GetCLineSize() == before) return;
        m_EditEngine.m_selCLines.clear();
        m_EditEngine.m_selSplines.clear();
        m_EditEngine.m_selCtrlPtIds.clear();
        // These are positions in lists that have just shrunk, so they could now point at another
        // line or past the end.
        m_nHoverLine = m_nHoverSpline = m_nHoverLine2 = -1;
        ResetToolState(true);
        m_EditEngine.RecordCutlineStep();
        model->GetCutLine().SetLinesChangedFlag();
        Render();
        RenderPatView();
        return;
    }
    const int p = m_nSelPiece;
    if (!CModelEditEngine::IsPieceIndex(p, entries)) return;
    CToyMesh* pencilPiece = m_EditEngine.GetPiece(p);
    const int line = doc->State().m_nSelPencilLine;
    if (!pencilPiece || line < 0 || line >= int(pencilPiece->m_PencilLines.size()) || !doc->State().m_bShowPencil)
        return;
    pending.m_PencilBackups.push_back(pencilPiece->m_PencilLines);
    // The stroke is emptied but its entry stays, so later strokes keep their indices: after
    // clearing stroke 1 of 0 to 2, stroke 2 is still number 2.
    qorb::CFreehandLine& l = pencilPiece->m_PencilLines[unsigned(line)];
    l.pts2D.clear();
    l.pts3D.clear();
    l.faceIds.clear();
    l.edgeIds.clear();
    RenderPatView();
    Render();
    doc->State().m_nSelPencilLine = -1;
    m_bStrokeChanged = false;
    pending.m_PencilBackups.push_back(pencilPiece->m_PencilLines);
    cvector<int> ids;
    ids.push_back(pencilPiece->m_MeshId);
    m_EditEngine.RecordUndo(13, &ids);
    SetCurCursor();
}

// Boundary lines and those of layer -1 survive. If nothing else is in the network and there are no
// fitted splines, it returns before asking. With ask false the question is skipped.
void CModelView::DeleteAll(bool ask) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return;
    qorb::CSeamLine& net = model->GetCutLine();
    cvector<C3DLine> kept;
    for (const C3DLine& l : net.clines)
        if (l.type == C3DLine::kBoundary || l.layer == -1) kept.push_back(l);
    if (kept.size() == net.clines.size() && model->GetFitsplineVarraySize() == 0) return;
    if (ask && AfxMessageBox(platform::Tr("要清除所有的缝合线以及展开的纸样吗？ \n注意：一旦删除就不能被恢复！"), MB_YESNO) != IDYES)
        return;
    ResetToolState(true);
    FreezePatView();
    model->ClearUnwrappedMesh(true);
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(-1);
    m_nSelPiece = -1;
    if (m_pPatView) m_pPatView->currentMeshId = -1;
    if (m_nRenderMode == 2) m_nRenderMode = 3;
    // The history and the half-collected step describe pieces and lines that are being removed, so
    // both are emptied and the command cannot be undone.
    m_EditEngine.m_undo.Reset(doc);
    doc->State().m_Pending.Clear();
    m_EditEngine.m_patchMesh.clear();
    model->MeshOpersInfoWhileOpenFile();
    net.clines = kept;
    net.SetLinesChangedFlag();
    model->ClearFitSplineVarray();
    model->SetMaxFitSplineID(0);
    ClearSelection();
    // The grid setting is carried across InitViewData so that the reset does not change it.
    // ChangeModelSize does the same.
    const bool grid = m_bShowGrid;
    InitViewData();
    m_bShowGrid = grid;
    doc->State().m_bShowPencil = true;
    doc->State().m_EditPieces.clear();
    model->m_XPatterns.clear();
    model->m_SmctPatterns.clear();
    model->m_LayoutPatterns.clear();
    model->m_bHasSmctPatterns = false;
    InvalidateSurface();
    Render();
    RenderPatView();
    RenderLayoutView();
}

// Resets pieces, history and view much as DeleteAll does, but keeps cut lines and fitted splines,
// merely flagging the lines as changed, and asks nothing.
void CModelView::ChangeModelSize() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return;
    ResetToolState(true);
    FreezePatView();
    model->ClearUnwrappedMesh(true);
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(-1);
    m_nSelPiece = -1;
    if (m_pPatView) m_pPatView->currentMeshId = -1;
    if (m_nRenderMode == 2) m_nRenderMode = 3;
    m_EditEngine.m_undo.Reset(doc);
    doc->State().m_Pending.Clear();
    m_EditEngine.m_patchMesh.clear();
    model->MeshOpersInfoWhileOpenFile();
    model->GetCutLine().SetLinesChangedFlag();
    ClearSelection();
    const bool grid = m_bShowGrid;
    InitViewData();
    m_bShowGrid = grid;
    doc->State().m_bShowPencil = true;
    InvalidateSurface();
    Render();
    RenderPatView();
    doc->State().m_EditPieces.clear();
    // The pattern lists are emptied before the layout view is drawn, otherwise it would be drawn
    // with the old patterns.
    model->m_XPatterns.clear();
    model->m_SmctPatterns.clear();
    model->m_LayoutPatterns.clear();
    model->m_bHasSmctPatterns = false;
    RenderLayoutView();
}

void CModelView::MirrorCutlines() {
    m_nToolMode = TOOL_NONE;
    qorb::ZModel* model = GetModel();
    MirrorSelectedCutlines(model ? model->GetCurLayerId() : 0);
}

// Gathers the selected splines and loose lines, skipping stale indices, and passes both lists to
// the edit engine. A step is recorded only if the engine reports success; the views are redrawn in
// any case.
void CModelView::MirrorSelectedCutlines(int layer) {
    qorb::ZModel* model = GetModel();
    if (model) {
        cvector<C3DSpline> splines;
        cvector<C3DLine> lines;
        const qorb::CSeamLine& net = model->GetCutLine();
        for (int s : m_EditEngine.m_selSplines) {
            if (s < 0 || s >= model->GetFitsplineVarraySize()) continue;
            C3DSpline& spline = model->GetOneFitSpline(s);
            const C3DLine* first = spline.GetCLineSize() > 0 ? net.GetCLineById(spline.GetCLineId(0)) : nullptr;
            // Written to the model's own spline, as the reference shows, before it is copied into
            // the list. A spline with no lines, or whose first line is not found, gets false.
            spline.SetDartFlag(first && first->type == C3DLine::kDart);
            splines.push_back(spline);
        }
        for (int i : m_EditEngine.m_selCLines) {
            if (i < 0 || i >= int(net.GetCLineSize())) continue;
            const C3DLine& l = net.GetCLine(unsigned(i));
            // Lines of these kinds are not mirrored as loose lines; fitted curves reach the engine
            // through the spline list.
            if (l.type == C3DLine::kFitSpline || (l.type == C3DLine::kDart && l.sourceType == 5)) continue;
            lines.push_back(l);
        }
        if ((!splines.empty() || !lines.empty()) && m_EditEngine.MirrorCutlines(splines, lines, layer))
            m_EditEngine.RecordCutlineStep();
    }
    Render();
    RenderPatView();
}
