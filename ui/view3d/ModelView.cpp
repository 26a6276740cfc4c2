// The 3D model view's life: construction, the per-model reset, clearing the scene, display lists,
// size, wheel, activation and destruction.
#include "ui/view3d/ModelView.h"

#include <GL/gl.h>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

// MFC creates the view through its run-time class, so the constructor has to stay without
// parameters.
IMPLEMENT_DYNCREATE(CModelView, CGLView)

namespace {

constexpr double kClearedViewSize = 400.0;
constexpr double kDefaultColorScaleRange = 100.0;

} // namespace

// The ruler and grid flags are set here and not in InitViewData, so the reset for a new model
// leaves them as the user has them.
CModelView::CModelView() {
    m_bShowRuler = true;
    m_bShowGrid = false;
    m_DocHooks.view = this;
    LoadViewSettings();
    InitViewData();
}

CModelView::~CModelView() {
    SaveLightSettings();
    DestroyLayerDlg();
    DestroyColorScaleDlg();
    DestroyTextureDlg();
    DestroyLightDlg();
}

// Null when no document is attached or it is of another type; callers test for it.
CWyDoc* CModelView::GetDoc() const { return dynamic_cast<CWyDoc*>(GetDocument()); }

qorb::ZModel* CModelView::GetModel() const {
    CWyDoc* doc = GetDoc();
    return doc ? doc->GetModel() : nullptr;
}

// Puts tools, picks, hover marks, strokes and measurements back to their idle state, with -1 for
// no index. It runs at construction, in ClearScene and in BindToDesign, so anything that must
// outlast a change of design does not belong here. It touches neither GL objects nor the document.
void CModelView::InitViewData() {
    m_nToolMode = TOOL_NONE;
    m_nClickCount = 0;
    m_bLButtonDown = false;
    m_bRButtonDown = false;
    m_bDragging = false;
    m_bShiftDown = false;
    m_bFirstPoint = true;

    m_nSelPiece = -1;
    m_nSelNotch = -1;
    m_bNotchGroupSelected = false;
    m_nArrowIndex = -1;
    m_nArrowPiece = -2;
    m_nArrowGrabPart = -1;
    m_pArrowMesh = nullptr;
    m_bArrowDragged = false;
    m_bGrainFirstPt = false;
    m_bCtrlPtDragged = false;
    m_bDragPreview = false;
    m_bNotchDragging = false;
    m_bNotchMoved = false;
    m_bMarkMoved = false;

    m_bShowCtrlPoints = true;
    m_bShowCutLines = true;
    m_bShowBoundary = false;
    m_bCurveEdit = false;
    m_bCurveEdit2 = false;
    m_bStretchMode = false;

    m_TempLine.ClearCline();
    m_TempLineRecords.clear();
    m_MeasureSegments.clear();
    m_CurvePoints.clear();
    m_CurveFaces.clear();
    m_nLastCtrlPt = -1;
    m_nMergeLineCount = 0;
    m_nHoverLine = m_nHoverLine2 = m_nHoverSegLine = m_nHoverSpline = m_nHoverCtrlPt = -1;
    m_bSnapFound = m_bSnapOnLine = m_bSnapIsVertex = false;
    m_nSnapFace = -1;
    m_bSnapMarkerShown = false;
    m_nCursorFace = -1;
    m_bCursorMarker = false;
    m_bNotchHover = m_bNotchHoverOnLine = false;
    m_bPlaneHoverMarker = false;
    m_bMeasureTextValid = false;
    m_bMeasureP1 = m_bMeasureP2 = false;
    m_nMeasureLine1 = m_nMeasureLine2 = -1;
    m_PartLengthLines.clear();
    m_bRefClientSize = false;
    m_strLengthText.Empty();
    m_dDrawnLength = 0.0;
    m_bStrokeActive = m_bStrokeOnPiece = m_bStrokeChanged = false;
    m_nStrokePiece = -1;
    m_bTexturePickMode = false;
    m_bShowDeform = m_bTensionDisplay = false;
    m_TexToolPieces.clear();
    m_bKeyMoveRestart = true;
    m_bKeyMoveActive = m_bKeyMoveDropped = false;
    m_bDeformReadout = false;
    m_nGizmoHandle = -1;
    m_bTransformTarget = m_bTransformMoved = m_bRebuildLinesOnUp = false;
    m_dColorScaleRange = kDefaultColorScaleRange;
}

// Callers check that the GL context is initialized before calling this.
void CModelView::BuildScene() {
    m_gl.BeginScene();
    SetProjection();
    SetIdentityView();
    m_gl.EndScene();
}

// Empties the view and the document's current design in place. The order matters: texture images
// and the model's contents are cleared while the model is still reachable through the document,
// then the pointer is dropped, the view state is reset and the empty scene is drawn. Without a
// model the middle part is skipped; without a document only the view is reset.
void CModelView::ClearScene() {
    CWyDoc* doc = GetDoc();
    if (doc) {
        qorb::C3DScene& scene = doc->GetScene();
        for (unsigned t = 0; t < scene.GetTextureCount(); ++t) scene.GetTexture(int(t))->GetImage() = qorb::CImagePixel();
    }
    if (m_gl.Initialized()) BuildScene();
    m_dViewSize = kClearedViewSize;
    // Mode 1 is the smooth shaded surface.
    m_nRenderMode = 1;
    m_nToolMode = TOOL_NONE;

    if (qorb::ZModel* model = GetModel()) {
        qorb::CSeamLine& net = model->GetCutLine();
        // The edit engine is initialized again only when there were cut lines to remove.
        if (net.GetCLineSize() > 0) {
            net.Clear();
            m_EditEngine.Init(doc, this);
        }
        m_EditEngine.m_patchMesh.clear();
        DocState& state = doc->State();
        state.m_bMarksChanged = state.m_bNotchesChanged = state.m_bTextsChanged = false;
        model->ClearUnwrappedMesh(true);
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
        for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_TexPaint = qorb::PieceTexPaint();
        doc->GetScene().Clear();
        // The document keeps the model object; it is no longer the current design.
        state.m_pModel = nullptr;
        // A hidden dialog too: its records are the old design's and would be written to the next.
        DestroyLayerDlg();
    }
    if (doc) {
        doc->State().m_ExportExtension = ".dxf";
        doc->State().m_FileName[0].Empty();
        doc->State().m_FileName[1].Empty();
    }

    // Comes after the design is gone, so no pick or hover index still refers to one of its pieces
    // or lines.
    InitViewData();
    m_bDisplayListsValid = false;
    m_bDisplayListsValid2 = false;
    m_bShowBoundary = false;
    m_bCurveEdit = false;
    m_bCurveEdit2 = false;
    // Drawn last, when the model pointer is already null and the display lists are marked as out
    // of date.
    if (m_gl.Initialized()) Render();
}

void CModelView::DeleteDisplayLists() {
    CWyDoc* doc = GetDoc();
    // Only the first id is tested and passed on, because glDeleteLists frees a consecutive range:
    // a first id of 5 and a count of 3 free lists 5, 6 and 7.
    if (!m_DisplayListIds.empty() && m_DisplayListIds[0] != 0 && doc && m_gl.Initialized()) {
        m_gl.BeginScene();
        glDeleteLists(m_DisplayListIds[0], GLsizei(doc->State().m_DisplayLists));
        m_gl.EndScene();
    }
    // The ids are forgotten even when there was no context to free them in, and the surface
    // buffers are marked stale along with them, so neither is used for a changed mesh.
    m_DisplayListIds.clear();
    m_bDisplayListsValid = false;
    m_Surface.Buffers().Invalidate();
}

// Connects the view to the document's present design. Lists of the former design go first, then
// the engine is initialized before its notch ids and textures are loaded, and the view state is
// reset last.
void CModelView::BindToDesign() {
    DeleteDisplayLists();
    m_EditEngine.Init(GetDoc(), this);
    m_EditEngine.InitNotchIds();
    // A texture file the design names and the disk lacks is reported here, once.
    m_EditEngine.ReloadTextures();
    InitViewData();
    // A design that arrives (opened, imported, or the empty one after a close) is worked on in the 3D
    // pane, as after a click there: its tools, view letters and bars answer at once.
    if (CWyDoc* doc = GetDoc()) doc->SetModelViewActive();
}

// Refreshes every pattern from the mesh its id names; a pattern whose mesh is not found is left as
// it is.
void CModelView::UpdateLayoutPatterns() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    for (int i = 0; i < model->GetPatternCount(); ++i)
        if (qorb::CToyMesh* mesh = model->GetZMeshFromPatternID(model->GetPattern(i).m_MeshId))
            model->UpdateXPattern(i, mesh, true);
}

void CModelView::UpdatePatternOfPiece(qorb::CToyMesh* piece) {
    qorb::ZModel* model = GetModel();
    if (!model || !piece) return;
    // Stops at the first pattern with the piece's mesh id, so later patterns with the same id are
    // not updated.
    for (int i = 0; i < model->GetPatternCount(); ++i)
        if (model->GetPattern(i).m_MeshId == piece->m_MeshId) {
            model->UpdateXPattern(i, piece, true);
            return;
        }
}

void CModelView::OnSize(UINT nType, int cx, int cy) {
    m_bKeyMoveRestart = true;
    CGLView::OnSize(nType, cx, cy);
    m_ClientRect = CRect(0, 0, cx, cy);
    ClearDrawing();
}

// GL objects are deleted before the base class handles the message, while the window and its
// context can still be used.
void CModelView::OnDestroy() {
    CWyDoc* doc = GetDoc();
    if (doc && m_gl.Initialized()) {
        m_gl.BeginScene();
        for (auto& ids : doc->State().m_TextureIds)
            for (unsigned id : ids)
                if (id != unsigned(-1)) {
                    const GLuint name = id;
                    glDeleteTextures(1, &name);
                }
        m_gl.EndScene();
    }
    if (m_gl.Initialized()) {
        m_gl.BeginScene();
        m_Surface.Buffers().Release();
        m_CutLineBuffers.Release();
        m_PieceBuffers.Release();
        m_gl.EndScene();
    }
    // Detaches the hooks only if they are this view's own, so those of another view stay in place.
    // They are a member of this view, and the document must not keep a pointer to them after it is
    // gone.
    if (doc && doc->m_pModelViewHooks == &m_DocHooks) doc->m_pModelViewHooks = nullptr;
    CGLView::OnDestroy();
}

void CModelView::ReleaseContextObjects() {
    CGLView::ReleaseContextObjects();
    DeleteDisplayLists();
    m_gl.BeginScene();
    // Buffer objects belong to the context they were made in, so they are released inside the
    // scene bracket; Invalidate then has the surface built again at the next draw.
    m_Surface.Buffers().Release();
    m_Surface.Buffers().Invalidate();
    m_CutLineBuffers.Release();
    m_PieceBuffers.Release();
    m_gl.EndScene();
}

// Reports the background as erased, so Windows does not paint it before the GL picture and cause
// flicker.
BOOL CModelView::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CModelView::OnSetCursor(CWnd*, UINT, UINT) {
    SetCurCursor();
    return FALSE;
}

BOOL CModelView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    // An inactive view leaves the message unhandled and keeps its hover state.
    if (!IsActive()) return FALSE;
    m_bKeyMoveRestart = true;
    // Zooming moves the lines under a resting cursor, so what was hovered before no longer holds.
    m_nHoverLine = m_nHoverLine2 = m_nHoverSegLine = m_nHoverSpline = -1;
    m_bNotchHover = m_bNotchHoverOnLine = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    return CGLView::OnMouseWheel(nFlags, zDelta, pt);
}

void CModelView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    // The hand-over from the 2D view runs only when this view was not active yet; activating it
    // again skips it and goes straight to the base class.
    if (bActivate && !IsActive()) {
        // The 2D view's freeze clears the picks both views share; the 3D ones stay.
        const int notch = m_nSelNotch, mark = doc->State().m_nSelMark;
        const bool notchGroup = m_bNotchGroupSelected;
        if (CPatView* pat = m_pPatView) {
            // The 2D view's navigation tool carries over.
            switch (pat->GetToolMode()) {
            // Translates the 2D tool numbers: 28 becomes move, 27 rotate and 29 zoom. With any
            // other 2D tool the 3D view keeps the tool it had.
            case 28: m_nToolMode = TOOL_VIEW_MOVE; break;
            case 27: m_nToolMode = TOOL_VIEW_ROTATE; break;
            case 29: m_nToolMode = TOOL_VIEW_ZOOM; break;
            default: break;
            }
            // The seam tool is not frozen. Its window stays open only with at least two pieces and
            // one of them selected; a design with a single piece hides it.
            if (pat->IsSetSeam()) {
                qorb::ZModel* model = GetModel();
                if (!model || model->GetUnwrappedMeshSize() < 2 || model->GetSelUnwrappedMeshIdx() < 0)
                    pat->HideSeamToolWindow();
            } else if (pat->IsDrawBtnHole()) {
                // The button-hole tool stays with its points.
                const qorb::cvector<qorb::Pnt3> points = pat->drawPoints;
                // The points are copied before the freeze and put back after it together with tool
                // mode 51; in the other order the freeze would undo them.
                pat->FreezePatEditing(true, true);
                pat->toolMode = 51;
                pat->drawPoints = points;
            } else {
                pat->FreezePatEditing(true, true);
            }
        }
        // Puts back the notch and mark picks saved above, which has to follow every path that may
        // freeze the 2D view.
        m_nSelNotch = notch;
        m_bNotchGroupSelected = notchGroup;
        doc->State().m_nSelMark = mark;
        m_nHoverLine = -1;
        m_bSnapOnLine = false;
    }
    if (!bActivate) m_bTookLastClick = false;
    CGLView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}
