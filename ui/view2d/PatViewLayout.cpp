// The 2D view between the pieces and the layout: sending edited pieces back to their pattern records
// (32968), the layout display with its dialog, and the seam chart that arranges the pieces on pages.
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/ui/DC.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PatViewLocks.h"
#include "ui/view2d/SeamChartRows.h"
#include "ui/view3d/ModelView.h"

namespace {

// Moves a modeless dialog, at its own size, to the view window's top right corner, 2 pixels in.
// Shown first: a window not shown yet has not taken its final size.
void PlaceAtTopRight(CWnd& view, CDialog& dlg) {
    dlg.ShowWindow(SW_SHOW);
    RECT v{}, d{};
    view.GetWindowRect(&v);
    dlg.GetWindowRect(&d);
    const int w = d.right - d.left, h = d.bottom - d.top;
    // The left edge is the view's right edge less the width and the gap: a view ending at x = 1000
    // and a dialog 300 wide give 698. GetWindowRect and MoveWindow of a top-level dialog both work
    // in screen coordinates, so nothing is converted.
    dlg.MoveWindow(v.right - w - 2, v.top + 2, w, h);
}

// A record's outline and drawing data, without its own reference points and placement.
void CopyDrawingData(const qorb::CPattern& from, qorb::CPattern& to) {
    // The mesh id, m_LocPts, m_LayoutNum and the laid-out and selected flags are not touched.
    // CreateSeamChart relies on this: it can refresh an arranged chart record without losing its
    // place, and for a fresh record it sets the fields it needs itself.
    to.m_SplineVarray = from.m_SplineVarray;
    to.m_LineArr = from.m_LineArr;
    to.m_Texts = from.m_Texts;  // copies build their display lists anew
    to.m_MarkPts = from.m_MarkPts;
    to.m_Notch3D = from.m_Notch3D;
    to.m_Notch2D = from.m_Notch2D;
    to.m_Arrows = from.m_Arrows;
    to.m_GLines2D = from.m_GLines2D;
    to.m_ArrowStyle = from.m_ArrowStyle;
    to.m_GLine2DPts = from.m_GLine2DPts;
    to.m_ButtonHoles = from.m_ButtonHoles;
    to.m_FeaLinePts = from.m_FeaLinePts;
    to.m_PencilColor = from.m_PencilColor;
    to.m_PencilLines = from.m_PencilLines;
    to.m_Wrinkles = from.m_Wrinkles;
    to.m_SeamBoundSpls = from.m_SeamBoundSpls;
    to.m_SeamLines2D = from.m_SeamLines2D;
    to.m_SplBoundFlags = from.m_SplBoundFlags;
    for (int k = 0; k < qorb::CPattern::kTableCount; ++k) to.m_BaryTables[k] = from.m_BaryTables[k];
}

}  // namespace

// Works on pieces that are both selected and listed in m_EditPieces. Each is written to the
// pattern record with its mesh id and then taken off the list; pieces selected but not edited are
// passed over.
void CPatView::OnTolayoutView() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    // A copy of the selection, so the loop does not depend on the model's own list, which is
    // cleared further down.
    const qorb::cvector<int> selected = model->GetSelUnwrappedMeshIdxArr();
    if (selected.empty()) return;
    qorb::cvector<int>& edits = doc->State().m_EditPieces;
    for (int s : selected) {
        for (size_t j = 0; j < edits.size(); ++j) {
            if (s < 0 || s >= model->GetUnwrappedMeshSize()) {
                AfxMessageBox("Error!");
                continue;
            }
            qorb::CToyMesh* piece = model->GetUnwrappedMesh(s);
            // The two lists speak differently: the selection holds piece indices, m_EditPieces
            // holds mesh ids, so the piece is looked up before they are compared.
            if (!piece || edits[j] != piece->m_MeshId) continue;
            for (int k = 0; k < model->GetPatternCount(); ++k) {
                if (model->GetPattern(k).m_MeshId != piece->m_MeshId) continue;
                model->UpdateXPattern(k, piece, true);
                break;
            }
            // Erasing shifts the later entries down, but the break leaves the loop at once, so j
            // is not used on the changed list.
            edits.erase(edits.begin() + std::ptrdiff_t(j));
            break;
        }
    }
    doc->SetMeshVisibility(true);
    // Edits made before the pieces went back cannot be undone.
    if (modelView) modelView->GetEditEngine().m_undo.Reset(doc);
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(-1);
    // Runs after the selection is cleared, so a visible property dialog updates itself to no
    // selected piece instead of the one just sent back.
    if (ptnPropertyDlg && ptnPropertyDlg->GetSafeWidget() && (ptnPropertyDlg->GetStyle() & WS_VISIBLE))
        ptnPropertyDlg->UpdateFromSelection();
    FreezePatEditing(true, true);
    Render();
    if (layoutView) layoutView->Render();
}

void CPatView::InitLayout() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    SetLayoutMode(true);
    toolMode = 44;
    // Stops before the last entry of the mesh list, the same bound that CreateSeamChart and
    // MeasuredPiece use for a valid piece. A list of one entry hides nothing.
    for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bShow = false;
    model->ClearSelUnwrappedMeshIdxArr();
    FreezePatEditing(true, true);
    toolMode = 44;  // the freeze above ended every tool; the layout display is this mode
    if (modelView) modelView->ResetToolState(true);
    // The dialog is made once and kept for the next time; a kept one only reloads its unit, which
    // may have changed since. The pointers are set before Create, so they are already in place
    // while the window is being made.
    if (!layoutDlg) {
        layoutDlg = new CLayoutDlg();
        layoutDlg->m_pDoc = doc;
        layoutDlg->m_pPatView = this;
        layoutDlg->m_pLayoutView = layoutView;
        layoutDlg->Create(this);
    } else {
        layoutDlg->LoadUnit();
    }
    // Has to follow the block above, since ShowLayoutFigures returns without doing anything when
    // there is no dialog.
    ShowLayoutFigures();
    PlaceAtTopRight(*this, *layoutDlg);
}

// Passes on the figures the model holds and computes nothing, so it has to be called after the
// layout has changed them, as the drop code does after CreatePL.
void CPatView::ShowLayoutFigures() {
    qorb::ZModel* model = GetModel();
    if (!layoutDlg || !model) return;
    layoutDlg->SetLayoutInfo(float(model->m_UsedLength), float(model->m_UsedArea), float(model->m_PiecesArea),
                             float(model->m_UseRatio));
}

bool IsPatViewLocked(const CPatView* view) { return view && view->IsBlocked(); }

// The mode is kept twice, in the view and in the document. Change it through this method, or the
// two flags can disagree.
void CPatView::SetLayoutMode(bool on) {
    layoutMode = on;
    if (CWyDoc* doc = GetDocument()) doc->m_bLayoutShown = on;
}

// Sets the view's and the document's flag together, as SetLayoutMode does for the layout.
void CPatView::SetSeamChartMode(bool on) {
    seamChartMode = on;
    if (CWyDoc* doc = GetDocument()) doc->m_bSeamChartShown = on;
}

// Runs the normal press handler for a click at client pixel (1, 1). No button release follows, so
// a capture taken by the handler would stay with the view and keep drawing the mouse to it; it is
// given back here.
void CPatView::PressAtCorner() {
    OnLButtonDown(MK_LBUTTON, CPoint(1, 1));
    if (GetCapture() == this) ReleaseCapture();
}

// The window goes before its object, and GetSafeWidget skips that step if the window no longer
// exists. The pointer is set to null so that InitLayout makes a new dialog and a second call
// deletes nothing. Layout mode ends even if there was no dialog.
void CPatView::DestroyLayoutDlg() {
    if (layoutDlg) {
        if (layoutDlg->GetSafeWidget()) layoutDlg->DestroyWindow();
        delete layoutDlg;
        layoutDlg = nullptr;
    }
    SetLayoutMode(false);
}

// Each pointer is set to null after its delete, so the method can run more than once.
void CPatView::DeleteOwnedDialogs() {
    DestroyLayoutDlg();
    if (ptnPropertyDlg) {
        if (ptnPropertyDlg->GetSafeWidget()) ptnPropertyDlg->DestroyWindow();
        delete ptnPropertyDlg;
        ptnPropertyDlg = nullptr;
    }
    if (seamChartDlg) {
        if (seamChartDlg->GetSafeWidget()) seamChartDlg->DestroyWindow();
        delete seamChartDlg;
        seamChartDlg = nullptr;
    }
}

// Either refreshes the chart already arranged, keeping the places of its pieces, or builds it
// again from the pattern records and arranges it. m_bHasSmctPatterns decides which, after the
// checks below have had a chance to clear it.
void CPatView::CreateSeamChart() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return;
    const int n = model->GetUnwrappedMeshSize() - 1;
    // A chart needs at least two pieces. The test stands before any mode, visibility or selection
    // is changed, so a refused call leaves the view as it was.
    if (n < 2) return;
    SetSeamChartMode(true);
    for (int i = 0; i < n; ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bShow = false;
    model->ClearSelUnwrappedMeshIdxArr();
    if (!seamChartDlg) {
        seamChartDlg = new CCloseDlg();
        seamChartDlg->Create(this);
        seamChartDlg->m_pDoc = doc;
        seamChartDlg->m_pPatView = this;
    }
    PlaceAtTopRight(*this, *seamChartDlg);
    SetFocus();

    qorb::cvector<qorb::CPattern>& chart = model->m_SmctPatterns;
    // One record that is not laid out is enough to have the whole chart arranged again.
    for (const qorb::CPattern& p : chart)
        if (!p.m_bLaidOut) model->m_bHasSmctPatterns = false;
    // A chart of other pieces than the design has now is arranged anew.
    if (chart.size() != size_t(n) || chart.size() != size_t(model->GetPatternCount())) model->m_bHasSmctPatterns = false;
    // Chart and pattern records match by position, which the size test above makes possible. The
    // drawing data is taken fresh from the pattern, and the coordinates are then calculated with
    // the chart record's own reference points.
    if (model->m_bHasSmctPatterns) {
        for (size_t i = 0; i < chart.size(); ++i) {
            CopyDrawingData(model->GetPattern(int(i)), chart[i]);
            chart[i].Calculate2DCoordinate();
        }
    } else {
        // The layout counts are read before the first UpdateXPattern call and put back after each
        // one, so rebuilding the chart does not change how many copies of a piece are to be laid
        // out.
        std::vector<int> counts;
        for (int k = 0; k < model->GetPatternCount(); ++k) counts.push_back(model->GetPattern(k).m_LayoutNum);
        chart.clear();  // the texts' display lists go with them
        chart.resize(size_t(model->GetPatternCount()));
        for (int k = 0; k < model->GetPatternCount(); ++k) {
            qorb::CPattern& from = model->GetPattern(k);
            // The piece is found by mesh id, not by k. A pattern with no piece is not updated, but
            // its record still goes into the chart.
            if (qorb::CToyMesh* piece = model->GetZMeshFromPatternID(from.m_MeshId)) {
                model->UpdateXPattern(k, piece, true);
                model->GetPattern(k).m_LayoutNum = counts[size_t(k)];
            }
            const qorb::CPattern& src = model->GetPattern(k);
            qorb::CPattern& to = chart[size_t(k)];
            // From here on, the fields that CopyDrawingData leaves out are filled, so the fresh
            // record also has its identity and reference points.
            to.m_MeshId = src.m_MeshId;
            CopyDrawingData(src, to);
            to.m_bLocMapped = src.m_bLocMapped;
            to.m_LocFaceId = src.m_LocFaceId;
            for (int c = 0; c < 3; ++c) to.m_LocPts[c] = src.m_LocPts[c];
            // This lets the next call pass the check at the top and keep the arrangement.
            to.m_bLaidOut = true;
            to.m_bSelected = false;
        }
        // All boxes are taken before anything moves, so the moves are worked out from the unmoved
        // outlines. Boxes, moves and chart records share one order: moves[j] belongs to chart[j].
        std::vector<SeamChartBox> boxes;
        for (const qorb::CPattern& p : chart) boxes.push_back(SeamChartBoxOf(p.m_SplineVarray));
        const std::vector<qorb::Pnt3> moves = SeamChartMoves(boxes);
        for (size_t j = 0; j < chart.size(); ++j) chart[j].Translate(moves[j]);
        model->m_bHasSmctPatterns = true;
        CDC printer;
        // HORZSIZE and VERTSIZE give the printable size in millimetres. Without a printer the
        // paper size stays as it was, and a refreshed chart does not read it again.
        if (doc->GetPrinterDc(&printer)) {
            paperWidth = printer.GetDeviceCaps(HORZSIZE);
            paperHeight = printer.GetDeviceCaps(VERTSIZE);
        }
    }
    showPaperGrid = true;
    ZoomAll();
    ShowStatusMsg();
}
