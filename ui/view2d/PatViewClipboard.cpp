// The 2D view's own clipboard of whole pieces (not the system clipboard): copy (mode 25), the cut no
// command calls, and the paste (mode 26) whose preview follows the cursor until a left click places the
// pieces as new ones, each with its own id and pattern record, in one undo step (code 41).
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>

#include "model/CMeshInfo.h"
#include "model/ZModel.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The mean of every spline control point of the piece; without any, the centre of the box of its
// flattened vertices (the origin for a piece with neither).
qorb::Pnt3 PasteReference(const qorb::CToyMesh& piece) {
    qorb::Pnt3 sum(0, 0, 0);
    long count = 0;
    for (const qorb::CSpline& s : piece.GetSplineVarray())
        for (const qorb::Pnt3& p : s.GetCtrlPointArr()) {
            sum = sum + p;
            ++count;
        }
    if (count > 0) return sum * (1.0 / double(count));
    if (piece.GetVSize() == 0) return qorb::Pnt3(0, 0, 0);
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (int i = 0; i < piece.GetVSize(); ++i) {
        const qorb::Pnt3 q = piece.GetV(i).Co2d();
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    return qorb::Pnt3(0.5 * (x0 + x1), 0.5 * (y0 + y1), 0);
}

} // namespace

// ---- copy and cut ----

void CPatView::Copy2D() {
    if (toolMode == 25) {
        toolMode = -1;
        return;
    }
    FreezePatEditing(true, true);
    toolMode = 25;
    Edit2DCopy();
}

bool CPatView::FillClipboard() {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const int cur = model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = cur >= 0 && cur < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(cur) : nullptr;
    if (!piece) return false;
    piece->CopyZMesh(clipboardMesh);
    clipboardFilled = true;
    return true;
}

void CPatView::SelectedPieceCopies(qorb::cvector<qorb::CToyMesh>& out) {
    out.clear();
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const int n = model->GetUnwrappedMeshSize() - 1;
    for (int i : model->GetSelUnwrappedMeshIdxArr())
        if (i >= 0 && i < n)
            if (const qorb::CToyMesh* p = model->GetUnwrappedMesh(i)) out.push_back(*p);
}

void CPatView::Edit2DCopy() {
    if (!GetDocument() || !FillClipboard()) return;
    SelectedPieceCopies(copiedPieces);
    pastePending = false;
}

void CPatView::Edit2DCut() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || !FillClipboard()) return;
    if (model->GetSelUnwrappedMeshIdxArr().empty()) return;
    SelectedPieceCopies(cutPieces);
    // A paste starts from the copied pieces: the cut ones are those, or the next paste would drop them.
    copiedPieces = cutPieces;
    // The pieces go with their refined meshes and their pattern records: a record left behind would
    // still be laid out and cut.
    qorb::cvector<qorb::CToyMesh*>& pieces = *model->GetUnwrappedMeshVarray();
    qorb::cvector<qorb::CToyMesh*>& refined = *model->GetRefinedMeshVarray();
    const int n = int(pieces.size()) - 1, refinedPieces = int(refined.size()) - 1;
    std::vector<char> marked(size_t(n > 0 ? n : 0), 0);
    for (int i : model->GetSelUnwrappedMeshIdxArr())
        if (i >= 0 && i < n) marked[size_t(i)] = 1;
    std::vector<int> ids;
    int kept = 0, keptRefined = 0;
    for (int i = 0; i < int(pieces.size()); ++i) {
        const bool cut = i < n && marked[size_t(i)];
        if (cut) {
            if (pieces[i]) ids.push_back(pieces[i]->m_MeshId);
            delete pieces[i];
        } else {
            pieces[kept++] = pieces[i];
        }
        if (i < int(refined.size())) {
            if (cut && i < refinedPieces) delete refined[i];
            else refined[keptRefined++] = refined[i];
        }
    }
    pieces.resize(kept);
    refined.resize(keptRefined);
    qorb::cvector<qorb::CPattern> records;
    for (qorb::CPattern& p : model->m_XPatterns)
        if (std::find(ids.begin(), ids.end(), p.m_MeshId) == ids.end()) records.push_back(std::move(p));
    model->m_XPatterns = std::move(records);
    model->AdjustXPatPosition();
    qorb::CMeshInfo info;
    for (const qorb::CToyMesh& p : cutPieces) {
        info.m_OpCodes.push_back(2);
        info.m_MeshCopies.push_back(p);
        info.m_RefinedCopies.push_back(p);
    }
    model->RecordMeshOps(info);
    doc->modifyCount += 1;
    model->SetSelUnwrappedMeshIdx(-1);
    model->ClearSelUnwrappedMeshIdxArr();
    Render();
    RedrawModelView();
}

// ---- paste ----

void CPatView::Paste2D() { Edit2DPaste(); }

void CPatView::Edit2DPaste() {
    if (toolMode != 26) FreezePatEditing(true, true);
    cutPieces = copiedPieces;
    toolMode = cutPieces.empty() ? -1 : 26;
    pastePending = pasteContinue = false;
    pastePreview.clear();
    if (cutPieces.empty()) return;
    pastePending = true;
    pasteRefPoint = PasteReference(clipboardMesh);
    pasteOffset = qorb::Pnt3(0, 0, 0);
    ++pasteGeneration;
}

bool CPatView::PasteOnMouseMove(CPoint point) {
    if (pastePending) {
        const qorb::Pnt3 p = ModelPoint(point);
        pasteOffset = p - pasteRefPoint;
        pasteOffset.z = 0;
        pastePreview.clear();
        for (const qorb::CToyMesh& piece : cutPieces) {
            pastePreview.push_back(piece);
            pastePreview.back().Translate(pasteOffset);
            pastePreview.back().CreateDirOfArrow2D();
        }
    }
    ShowStatusMsg();
    Render();
    return true;
}

bool CPatView::PasteOnLBDown(CPoint point) {
    if (pastePending) PasteMesh(point);
    toolMode = -1;
    Render();
    RedrawModelView();
    SetCurCursor();
    ShowStatusMsg();
    return true;
}

void CPatView::PasteMesh(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    // Esc dropped the pieces: nothing to place, and no empty step.
    if (cutPieces.empty()) {
        pastePending = false;
        return;
    }
    qorb::Pnt3 offset = ModelPoint(point) - pasteRefPoint;
    offset.z = 0;
    qorb::cvector<qorb::CToyMesh*>& pieces = *model->GetUnwrappedMeshVarray();
    qorb::cvector<qorb::CToyMesh*>& refined = *model->GetRefinedMeshVarray();
    // The new pieces go before the placeholder pair, which stays last.
    const int first = pieces.empty() ? 0 : int(pieces.size()) - 1;
    const int firstRefined = refined.empty() ? 0 : int(refined.size()) - 1;
    for (unsigned k = 0; k < cutPieces.size(); ++k) {
        auto* piece = new qorb::CToyMesh(cutPieces[k]);
        piece->Translate(offset);
        pieces.insert(pieces.begin() + first + k, piece);
        refined.insert(refined.begin() + firstRefined + k, new qorb::CToyMesh(*piece));
    }
    if (pieces.size() == cutPieces.size()) {
        pieces.push_back(new qorb::CToyMesh);
        refined.push_back(new qorb::CToyMesh);
    }
    _PendingUndo& pending = doc->State().m_Pending;
    // Ids from the last new piece backwards. Each record is built once; one refresh lays them all out.
    for (int k = int(cutPieces.size()) - 1; k >= 0; --k) {
        qorb::CToyMesh* piece = pieces[size_t(first + k)];
        qorb::CToyMesh* copy = refined[size_t(firstRefined + k)];
        piece->m_MeshId = copy->m_MeshId = model->GetNewMeshId();
        piece->CreateDirOfArrow2D();
        qorb::CPattern record;
        record.GetPatternFromZMesh(piece);
        model->AddXPattern(record);
        doc->State().m_PastedPieces.push_back(piece->m_MeshId);
        pending.pieces.push_back(piece);
        pending.refinedMeshes.push_back(copy);
        pending.patterns.push_back(record);
    }
    if (!layoutMode) patternRefresh.Refresh(*model);
    else model->AdjustXPatPosition();
    if (modelView && modelView->GetEditEngine().RecordUndo(41, nullptr)) {
        doc->modifyCount += 1;
    } else {
        // No history took the pieces: they stay in the design as they are.
        pending.pieces.clear();
        pending.refinedMeshes.clear();
        pending.patterns.clear();
    }
    pastePending = false;
    pastePreview.clear();
    cutPieces.clear();
    model->m_bHasSmctPatterns = false;
    Render();
    RedrawLayoutView();
}

bool CPatView::PasteOnRBDown(CPoint) {
    if (pastePreview.empty()) {
        // No preview to cancel: the clipboard ends and nothing stays selected.
        clipboardFilled = pasteContinue = false;
        FreezePatEditing(true, true);
        clipboardMesh.ZBaseMesh::clear();
        currentMeshId = -1;
        copiedPieces.clear();
        if (qorb::ZModel* model = GetModel()) {
            model->ClearSelUnwrappedMeshIdxArr();
            model->SetSelUnwrappedMeshIdx(-1);
        }
    } else {
        pasteContinue = clipboardFilled;
    }
    pastePreview.clear();
    cutPieces.clear();
    pastePending = false;
    return true;
}

void CPatView::ShowPastePreview() {
    if (toolMode != 26 || !pastePending || pastePreview.empty()) return;
    const std::uint32_t c = patColors[kPatBoundaryLine];
    // The lines of the pieces waiting to be pasted are compiled once per paste and moved to the cursor.
    glPushMatrix();
    glTranslated(pasteOffset.x, pasteOffset.y, 0);
    GlColour(c);
    glLineWidth(1);
    for (unsigned k = 0; k < cutPieces.size(); ++k)
        pasteLists.Draw(&cutPieces[k], 0, pasteGeneration, [piece = &cutPieces[k]] {
            glBegin(GL_LINES);
            for (const qorb::CLineArray2D& l : piece->GetLineArr())
                for (const qorb::Pnt4& s : l.segments) {
                    glVertex3d(s.x, s.y, 1);
                    glVertex3d(s.z, s.w, 1);
                }
            glEnd();
        });
    glPopMatrix();
}
