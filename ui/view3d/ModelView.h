#pragma once
// The OpenGL view of the toy model: pane 0 of a design window. It owns the editing engine, runs one
// tool at a time (m_nToolMode, -1 for none) and sends every mouse and key message through the
// dispatch of that tool, with the tool's prompt in the status bar and its cursor. It works on its own
// frame's document, so two design windows edit two designs.
#include "core/lines/C3DLine.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CSeamLine.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"
#include "render/GLView.h"
#include "render/OpenGLText.h"
#include "ui/doc/ModelViewHooks.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/CutLineBuffers.h"
#include "ui/view3d/MenuCaptionPositions.h"
#include "ui/view3d/ModelSurface.h"
#include "ui/view3d/ModelViewDialogHost.h"
#include "ui/view3d/ModelViewColors.h"
#include "ui/view3d/PieceBuffers.h"

class CWyDoc;
class CWyFrame;
class CPatView;
class CLayerDlg;
class CTextureSettingDlg;
class CLightSettingDlg;
class CSetColorDlg;
struct _PatternTurnState;

namespace qorb {
class ZModel;
class CToyMesh;
}

// The tool modes of the 3D view.
enum {
    TOOL_NONE = -1,
    TOOL_LINE = 1,
    TOOL_MERGE = 3,
    TOOL_LINE_LENGTH = 4,
    TOOL_AREA = 7,
    TOOL_PART_LENGTH = 9,
    TOOL_UNWRAP = 10,
    TOOL_CURVE = 12,
    TOOL_DELETE_CTRLPT = 15,
    TOOL_INSERT_CTRLPT = 16,
    TOOL_BREAK = 18,
    TOOL_NOTCH = 20,
    TOOL_GRAIN_LINE = 21,
    TOOL_POINT = 23,
    TOOL_FREEHAND = 25,
    TOOL_TEXTURE_SCALE = 27,
    TOOL_TEXTURE_MOVE = 28,
    TOOL_TEXTURE_ROTATE = 29,
    TOOL_VIEW_ROTATE = 31,
    TOOL_VIEW_MOVE = 32,
    TOOL_VIEW_ZOOM = 33,
    TOOL_RULER = 34,
    TOOL_DOCK = 35,
    TOOL_CUT_PLANE = 37,
    TOOL_CUT_SIDE = 38,
    TOOL_CONTOUR_DEFORM = 39,
    TOOL_MODEL_MOVE = 43,
    TOOL_MODEL_SCALE = 44,
    TOOL_MODEL_ROTATE = 45,
    TOOL_TEXTURE_COPY = 52,
};

// One coordinate of the status bar at a precision of 1 to 4 decimals (empty for any other).
CString FormatStatusCoordinate(double v, int precision);

class CModelView : public CGLView {
    DECLARE_DYNCREATE(CModelView)
public:
    CModelView();
    ~CModelView() override;

    // ---- document and model ----
    // The document of this view's frame; null before the frame has given one.
    CWyDoc* GetDoc() const;
    // Its design model; null without a document or a design.
    qorb::ZModel* GetModel() const;
    CModelEditEngine& GetEditEngine() { return m_EditEngine; }

    // ---- lifecycle (the document calls these around loading, importing and clearing) ----
    void InitViewData();
    void ClearScene();
    void DeleteDisplayLists();
    // After the document's design arrived or was replaced: the engine bound to the document with the
    // design's notch ids and its pieces' textures, the display lists deleted, the per-design state reset.
    void BindToDesign();
    // Rebuilds every laid-out pattern from its piece.
    void UpdateLayoutPatterns();
    // Rebuilds the first laid-out pattern of the piece (by its id), if there is one.
    void UpdatePatternOfPiece(qorb::CToyMesh* piece);
    void BuildScene() override;

    // ---- tool state ----
    int GetToolMode() const { return m_nToolMode; }
    // Ends whatever tool runs; with full the patch of the patch tools goes too.
    void ResetToolState(bool full);
    // Gives the command of a tool mode: ends the running tool, then enters the mode unless it was
    // already running (so giving it twice leaves the tool), prompts and redraws.
    void ToggleToolMode(int mode);
    void ClearDrawing();
    void ClearSelection();
    void BeginNewLine() { m_bFirstPoint = true; }
    void SetLButtonDown(bool down) { m_bLButtonDown = down; }
    bool IsLButtonDown() const { return m_bLButtonDown; }
    bool IsMeasureMode() const;
    bool IsTexturePlaceMode() const;
    bool IsViewNavMode() const;
    bool IsLineDrawingMode() const;

    // ---- prompt and cursor ----
    // The prompt of the current mode and state.
    CString GetStatusMsg() const;
    void ShowStatusMsg();
    // The cursor resource the current state shows; 0 for the standard arrow.
    unsigned GetCurCursorId() const;
    void SetCurCursor() override;

    // ---- panes of the same frame ----
    void SetFrame(CWyFrame* frame) { m_pFrame = frame; }
    // The 2D view and the layout view draw again (nothing without them).
    void RenderPatView();
    void RenderLayoutView();
    // The 2D view's running tool ends and its picks go (its editing frozen).
    void FreezePatView();
    // The pointer moved elsewhere in the frame: the hovered line and the notch hover go, and the snap
    // marker too when the pointer is outside this view; true when something shown went.
    bool ClearPickHighlights(bool outside);

    // ---- framework overrides and message handlers ----
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    void OnMButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;
    void ReleaseContextObjects() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

    // ---- members that several tools share ----
    CModelEditEngine m_EditEngine;
    CPatView* m_pPatView = nullptr;
    CGLView* m_pLayoutView = nullptr;  // the layout view, known by its base here
    CWyFrame* m_pFrame = nullptr;
    int m_nToolMode = TOOL_NONE;
    bool m_bTookLastClick = false;     // this view took the last click of its frame's panes
    bool m_bFirstPoint = true;         // the next click starts a new line, curve or plane
    int m_nClickCount = 0;             // points placed by the running point-by-point tool
    bool m_bDragging = false;
    CPoint m_ptLButtonDown{0, 0};
    CPoint m_ptMouse{0, 0};
    CPoint m_ptPrevMove{0, 0};
    CPoint m_ptCurMove{0, 0};
    bool m_bShiftDown = false;
    CRect m_ClientRect;

    // Display switches: per-model defaults in InitViewData.
    bool m_bShowBoundary = false;
    bool m_bShowCtrlPoints = true;
    bool m_bShowCutLines = true;
    bool m_bShowSymPlane = false;
    // The symmetry plane of the mirror command: through m_SymPos, normal to axis 1 (x), 2 (y) or z.
    int m_nSymAxis = 1;
    qorb::Pnt3 m_SymPos;
    bool m_bShowMesh = false;
    bool m_bShowGrid = false;
    bool m_bShowRuler = true;
    bool m_bStretchMode = false;
    bool m_bCurveEdit = false;         // the two curve-editing switches
    bool m_bCurveEdit2 = false;
    bool m_bShowNotches = true;
    bool m_bShowGrainLines = true;

    CLayerDlg* m_pLayerDlg = nullptr;
    CTextureSettingDlg* m_pTextureDlg = nullptr;
    CLightSettingDlg* m_pLightDlg = nullptr;  // the last opening's
    bool m_bTextureDlgWasVisible = false;
    CString m_strTexFile;  // the texture the library dialog chose last (a path, or "清除")
    CSetColorDlg* m_pColorScaleDlg = nullptr;
    double m_dColorScaleRange = 100.0;

    qorb::cvector<unsigned> m_DisplayListIds;
    bool m_bDisplayListsValid = false;
    bool m_bDisplayListsValid2 = false;

    // Work objects of the drawing and measuring tools and of the frame.
    qorb::C3DSpline m_DrawnSpline;
    qorb::C3DSpline m_PreviewSpline;
    qorb::CSeamLine m_PreviewNetwork;
    qorb::CSeamLine m_WorkNetwork;
    qorb::C3DLine m_TempLine;
    COpenGLText m_Text;
    CString m_strLengthText;           // the measurement text
    CString m_strLabel;

    // Selection.
    int m_nSelPiece = -1;
    int m_nSelNotch = -1;
    bool m_bNotchGroupSelected = false;
    int m_nArrowIndex = -1;
    int m_nArrowPiece = -2;
    int m_nArrowGrabPart = -1;
    qorb::CToyMesh* m_pArrowMesh = nullptr;
    bool m_bArrowDragged = false;
    bool m_bGrainFirstPt = false;
    bool m_bCtrlPtDragged = false;
    bool m_bDragPreview = false;
    bool m_bNotchDragging = false;
    bool m_bNotchMoved = false;
    bool m_bMarkMoved = false;
    // What the dart rules of the engine read and set: the straight line's placed start, pasted lines
    // being placed, and whether the last position of a drag may be taken.
    qorb::Pnt3 m_ptSegStart;
    bool m_bPasteMoving = false;
    bool m_bMoveAllowed = true;

    // Hover and snap state.
    int m_nHoverLine = -1;
    int m_nHoverLine2 = -1;
    int m_nHoverSegLine = -1;
    int m_nHoverSpline = -1;
    int m_nHoverCtrlPt = -1;
    bool m_bSnapFound = false;
    bool m_bSnapOnLine = false;
    bool m_bSnapIsVertex = false;
    qorb::Pnt3 m_ptSnap;
    int m_nSnapFace = -1;
    bool m_bSnapMarkerShown = false;
    qorb::Pnt3 m_ptSnapMarker;
    CPoint m_ptSnapMarkerScreen{0, 0};
    qorb::Pnt3 m_ptCursor;
    int m_nCursorFace = -1;
    bool m_bCursorMarker = false;
    bool m_bNotchHover = false;        // the notch tool's hover flags
    bool m_bNotchHoverOnLine = false;
    bool m_bPlaneHoverMarker = false;  // the cutting-plane tool's hover marker

    // Line drawing and measuring.
    bool m_bShowLengthWhileMoving = false;
    bool m_bShowMeasureWhileMoving = false;
    bool m_bMeasureTextValid = false;
    bool m_bMeasureP1 = false;         // first measuring point placed
    bool m_bMeasureP2 = false;         // second measuring point placed
    qorb::Pnt3 m_ptMeasureP1;
    qorb::Pnt3 m_ptMeasureP2;
    int m_nSegStartFace = -1;          // face of the first measuring point
    int m_nLastFace = -1;              // face of the second
    int m_nMeasureLine1 = -1;
    int m_nMeasureLine2 = -1;
    qorb::cvector<qorb::_LineSegment> m_MeasureSegments;
    double m_dDrawnLength = 0.0;
    // Lines shown while a tool draws: each a line kind and its points.
    struct _TempLineRecord {
        int kind = 0;
        qorb::cvector<qorb::Pnt3> points;
    };
    qorb::cvector<_TempLineRecord> m_TempLineRecords;
    int m_nMergeLineCount = 0;         // lines the merge tool has picked
    int m_nLastCtrlPt = -1;            // the curve tool's last control point
    qorb::cvector<qorb::Pnt3> m_CurvePoints;
    qorb::cvector<int> m_CurveFaces;

    // Texture tools.
    bool m_bTexturePickMode = false;   // a texture of the library is dragged and waits for its pieces

    // Freehand strokes: the button went down on a piece and is held, the stroke runs inside its piece,
    // the drag added points since the press; the stroke's piece (-1 outside) and its last point.
    bool m_bStrokeActive = false;
    bool m_bStrokeOnPiece = false;
    bool m_bStrokeChanged = false;
    int m_nStrokePiece = -1;
    qorb::Pnt3 m_ptStrokeLast;
    CPoint m_ptStrokeLastScreen{0, 0};

    // Arrow-key moves, deformation readout, docking, transforms.
    bool m_bKeyMoveRestart = true;
    bool m_bKeyMoveActive = false;
    bool m_bKeyMoveDropped = false;  // a press of the key move has moved the points
    bool m_bDeformReadout = false;
    qorb::Pnt3 m_DockBase[2];
    bool m_bDockFlags[2] = {false, false};
    int m_nDockLines[2] = {-1, -1};
    qorb::cvector<qorb::Pnt3> m_DockPoints[2];
    qorb::cvector<int> m_DockFaces[2];
    // The transform tools (modes 43 to 45): the chosen part as vertex and face flags, its centre
    // (the gizmo's place and the pivot), the handle under the cursor or dragged (-1 none, 0..2 the
    // axes, 3 the centre or the screen ring), and what the running drag did.
    bool m_bTransformTarget = false;
    qorb::cvector<bool> m_TransformVertFlags;
    qorb::cvector<bool> m_TransformFaceFlags;
    qorb::Pnt3 m_TransformCenter;
    int m_nGizmoHandle = -1;
    bool m_bTransformMoved = false;
    bool m_bRebuildLinesOnUp = false;
    qorb::Pnt3 m_RotateDragPoint;

    // F2 held: the open ends of the seam network are shown.
    bool m_bShowOpenEnds = false;

    // ==== drawing, colours, display commands, navigation (ModelViewRender.cpp, ModelViewColors.cpp,
    // ModelViewCommands.cpp, ModelViewNavigation.cpp, ModelViewGrid.cpp) ====
    void OnInitialUpdate() override;
    // One complete frame: background, model surface, markers; presented at the end. Drawn when the
    // loop is idle after Render asked for it (DrawFrameNow draws one at once).
    void DrawFrame() override;
    // The model surface in a render mode (0 wire, 1 shaded, 2 and 3 transparent).
    void DrawModelSurface(int renderMode, const qorb::CToyMesh& mesh);
    // An X through the window position of p, its arms h pixels long in x and y, 2000 towards the viewer
    // (10 in the part-length tool).
    void DrawCrossMarker(const qorb::Pnt3& p, COLORREF color, double h);
    // The horizontal or vertical alignment guide from the start point towards the cursor (window
    // points); true when it drew one, with the aligned window point in out.
    bool DrawAlignGuide(const qorb::Pnt3& start, int startX, int startY, int cursorX, int cursorY,
                        const qorb::Pnt3& reference, double tolerance, CPoint& out);
    void DrawBackgroundGrid();
    void DrawRuler();
    void DrawBackgroundImage();
    // Colours and lights from the configuration store, and back.
    void LoadViewSettings();
    void SaveLightSettings();
    // Render mode cycle and setters; the display switches' commands. The wire and shaded setters hide
    // a shown texture toolbar, whose toggle then brings back the mode the view remembered.
    void OnRenderMode();
    void SetWireRenderMode();
    void SetShadedRenderMode();
    void HideTextureToolbar();
    void SetTexturedRenderMode();
    int GetRenderMode() const { return m_nRenderMode; }
    void SetRenderMode(int mode) { m_nRenderMode = mode; }
    void OnShowGrid();
    void OnUpdateShowGrid(CCmdUI* pCmdUI);
    void OnShowBoundary();
    void OnShowCtrlPoints();
    void OnShowGrainLines();
    void OnShowCutLines();
    void OnShowNotches();
    void OnShowFreehand();
    void OnStretchMode();
    void OnUpdateStretchMode(CCmdUI* pCmdUI);
    void OnShowModelTexture();
    // The standard views (index 0 front ... 5 bottom), the axonometric view and the fit.
    void SetStandardView(int n);
    void OnViewFront() { SetStandardView(0); }
    void OnViewBack() { SetStandardView(1); }
    void OnViewRight() { SetStandardView(2); }
    void OnViewLeft() { SetStandardView(3); }
    void OnViewTop() { SetStandardView(4); }
    void OnViewBottom() { SetStandardView(5); }
    void OnViewAxonometric();
    void ZoomToModel();
    // The cursor's position in the display unit in the status bar's panes 2 to 4.
    void ShowStatusCoords(CPoint p);
    // The base view's mouse operation for the buttons held, which the three view tools also start
    // without Alt: rotate, move and zoom with the left button.
    void DetectNavigation(UINT nFlags);
    // Ctrl and the right button on the background image: the left button up moves it with the cursor,
    // held it scales the image (right or up larger, left or down smaller).
    void MoveBackImage(CPoint p);
    // A newly loaded background image of width x height pixels: centred in the view, as large as
    // fits, and shown.
    void PlaceBackgroundImage(int width, int height);
    void ShowStatusCoordinateInfo(const CPoint& point) override;
    using CGLView::ShowStatusCoordinateInfo;
    // The surface buffers are out of date: the mesh or the faces' visibility changed.
    void InvalidateSurface() { m_Surface.Buffers().Invalidate(); }
    CModelSurface& GetSurface() { return m_Surface; }

    // ==== moving, scaling and rotating one connected part of the model (ModelViewTransform.cpp) and
    // the gizmos of the three tools (ModelViewGizmo.cpp) ====
    void OnModelMove() { EnterTransformMode(TOOL_MODEL_MOVE); }
    void OnModelScale() { EnterTransformMode(TOOL_MODEL_SCALE); }
    void OnModelRotate() { EnterTransformMode(TOOL_MODEL_ROTATE); }
    void OnUpdateModelMove(CCmdUI* pCmdUI) { UpdateTransformCommand(pCmdUI, TOOL_MODEL_MOVE); }
    void OnUpdateModelScale(CCmdUI* pCmdUI) { UpdateTransformCommand(pCmdUI, TOOL_MODEL_SCALE); }
    void OnUpdateModelRotate(CCmdUI* pCmdUI) { UpdateTransformCommand(pCmdUI, TOOL_MODEL_ROTATE); }
    void OnLButtonDownModelMove(CPoint point) { LButtonDownModelTransform(point); }
    void OnLButtonDownModelScale(CPoint point) { LButtonDownModelTransform(point); }
    void OnLButtonDownModelRotate(CPoint point) { LButtonDownModelTransform(point); }
    // Without the button a hover of the gizmo's handles; true when a drag moved the cursor a pixel or more.
    bool TransformDragStep(CPoint point);
    void OnMouseMoveModelMove(CPoint point);
    void OnMouseMoveModelScale(CPoint point);
    void OnMouseMoveModelRotate(CPoint point);
    // Release in the three modes: the lines on a scaled or rotated part made again, the drag one undo step.
    void OnLButtonUpModelTransform(CPoint point);
    // Right button up in the three modes: the tool ends and the gizmo goes.
    void OnRButtonUpModelScale(CPoint point);
    // The connected part under the cursor (flood over face neighbours); false off the model.
    bool PickTransformPart(CPoint point);
    // The gizmo handle under the cursor (0 to 3) or -1.
    int PickGizmoHandle(CPoint point);
    // The document's snapshot list becomes one record of the model as it is now.
    void SaveTransformSnapshot();
    // A second record (after the drag) and the undo step of code 49 that takes both (with code 7
    // for the notches that went with remade lines).
    void RecordTransformUndo();
    // After a scale or rotation: the cut lines and fit splines that start on the part are deleted and
    // made again from their points, with new ids. When one cannot be made again, the lines, splines
    // and notches are put back as they were before the rebuild and the result is false.
    bool RebuildLinesOnTransformedPart();
    // Deletes the lines of the ids (a fit-spline line with all of its spline) and their notches; true
    // when at least one was found.
    bool DeleteLinesForRebuild(const qorb::cvector<int>& ids);
    // The gizmo's size unit in model units; takes the reference window size when it is not set.
    double GizmoUnit();
    // Where the gizmo is drawn and picked: the part's centre moved 1000 towards the viewer.
    qorb::Pnt3 GizmoCentre() const;
    void DrawMoveGizmo();
    void DrawScaleGizmo();
    void DrawRotateGizmo();
    void DrawGizmoRing(const qorb::Pnt3& centre, const qorb::Pnt3& axis, double radius);
    void DrawGizmoHalfRing(const qorb::Pnt3& centre, const qorb::Pnt3& axis, double radius);
    void EnterTransformMode(int mode);
    void UpdateTransformCommand(CCmdUI* pCmdUI, int mode);
    void LButtonDownModelTransform(CPoint point);
    // The end of a drag step: normals, paint records and lines follow the moved vertices; redrawn.
    void EndTransformStep(CPoint cur);

    // ==== one mark of a piece (ModelViewMarkPoint.cpp): kind 0 a filled disc, kind 1 a cross; only
    // when it is shown in 3D. The mark pass and the mark picker draw each mark with it. ====
    void DrawMarkPoint(const qorb::CMarkPoint& mark);

    // ==== the notch and point tools (ModelViewNotchTools.cpp); x, y are window pixels ====
    // Command 32874: the notch tool (mode 20) on, or off when it runs.
    void ToggleNotchTool();
    // The hover: the line under the cursor and the piece boundary point where a click puts the notch.
    bool OnMouseMoveNotch(int x, int y);
    // The click: a notch on the hovered line (and its partner on the matching closed loop) on every
    // piece along it, one group, one undo step; true whenever a line was a candidate.
    bool OnLButtonDownNotch(int x, int y);
    // The line of another closed loop nearest to the boundary point of line under the cursor.
    bool FindPairedNotchLine(int x, int y, int line, int& out);
    // The boundary point under the cursor on the partner of line, mapped onto line with its face.
    bool PickNotchCLine(int x, int y, const qorb::C3DLine& line, qorb::Pnt3& out, int& face);
    // The point tool's click (mode 23): a mark on the piece under the cursor, numbered and recorded.
    bool OnLButtonDownPoint(int x, int y);
    // Command 32782: the point tool on, or off when it runs.
    void OnPointTool() { ToggleToolMode(TOOL_POINT); }
    int m_nLastMarkId = 0;

    // ==== navigation cursors, the menu refresh by caption and the view's dialogs (ModelViewMenus.cpp,
    // ModelViewDialogs.cpp) ====
    // The view's own cursors for rotate (109), move (320) and zoom (112).
    void ShowNavigationCursor(int op) override;
    // Enables or greys the items of the main window's menu that depend on this view.
    void UpdateMenuByCaption();
    // 32835: shows the layer dialog, made at the first use, or hides it.
    void OnLayers();
    void OnUpdateLayers(CCmdUI* pCmdUI);
    // The dialogs live above the view; whoever owns them (the frame) gives the view this host.
    void SetDialogHost(CModelViewDialogHost* host) { m_pDialogHost = host; }
    CModelViewDialogHost* GetDialogHost() const { return m_pDialogHost; }
    // The colour-scale window goes (the document's clean-up): its window destroyed, the pointer cleared.
    void DestroyColorScaleDlg();
    // The layer dialog's window destroyed (the dialog deletes itself), the pointer and flag cleared.
    void DestroyLayerDlg();
    // The texture dialog destroyed and the pointer cleared.
    void DestroyTextureDlg();
    void DestroyLightDlg();
    // 33073: a new light settings dialog on a copy of the view's lights.
    void OnLightSetting();
    // 32823 of this view, and the frame's texture command: the texture library dialog made once,
    // filled and shown; later only shown again.
    void ShowTextureSettingDlg();
    // 32823 while this pane is active: the texture library shown, the tools of both views ended, the
    // deformation display off. Enabled with pieces, this pane active and the 2D view not locked.
    void OnSetTexture();
    void OnUpdateSetTexture(CCmdUI* pCmdUI);
    bool m_bLayerDlgShown = false;
    bool m_bLayerDlgWasVisible = false;  // when the design window was last deactivated
    CModelViewDialogHost* m_pDialogHost = nullptr;
    CMenuCaptionPositions m_MenuPositions;

    CModelViewColors m_Colors;
    double m_dMarkerRadius = 0.0;      // model length of 3 pixels, set by every frame
    bool m_bShowModelTexture = false;
    // Background image placement (model units of the unrotated view).
    bool m_bShowBgImage = true;
    double m_dBgImageX = 0.0, m_dBgImageY = 0.0;
    float m_fBgImageHalfWidth = 0.0f;
    float m_fBgImageInitHalfWidth = 0.0f;
    CPoint m_ptHoverMark{0, 0};        // window position of the snap marker
    bool m_bAltAtFrame = false;        // Alt as the last frame read it

    // ---- the first picked control point (ModelViewPickedRef.cpp) ----
    // From the first of the engine's picked ids: a line end or a fit-spline control point; kept
    // when there is none or the id names nothing.
    void UpdatePickedCtrlPtRef();
    qorb::Pnt3 m_ptSelCtrlPt;          // position of the first picked control point

    // ==== the merge, break, insert and delete control point tools (ModelViewLineEditTools.cpp) ====
    // The hover of the running tool: the line under the cursor and the snap a click would take;
    // false with snapping off.
    bool OnMouseMoveLineEdit(CPoint point);
    // The click of the running tool; true when the design changed.
    bool OnLButtonDownLineEdit(CPoint point);
    bool OnLButtonDownMerge(CPoint point);
    bool MergePickedLines();
    bool OnLButtonDownBreak(CPoint point);
    bool OnLButtonDownInsertCtrlPt(CPoint point);
    bool OnLButtonDownDeleteCtrlPt(CPoint point);
    // A neck or armhole curve refuses the tool with its message (spline -1: none).
    bool IsProtectedCurve(int spline, int tool);
    // The same for the curves of picked line ends and control points.
    bool IsProtectedPick(const qorb::cvector<int>& ids, int tool);

    // ==== the pieces on the model (ModelViewPieces.cpp), their grain lines, marks and notches
    // (ModelViewDecorations.cpp), the tension display (ModelViewTension.cpp) and the texture tools
    // (ModelViewTextures.cpp) ====
    // Pieces as translucent skins lifted along the vertex normals, textured or in deformation colours.
    void DrawPieces();
    void DrawPiece(int index, int renderMode);
    void DrawPieceDeformColors(const qorb::CToyMesh& piece);
    // The engine's patch in the highlight colour, with its grain lines.
    void DrawWorkPatch();
    void DrawGrainLines();
    void DrawGrainLine(const qorb::CToyMesh& piece, const qorb::CGline& arrow);
    void DrawSelGrainLine();
    void DrawMarks();
    void DrawNotches();
    // At the end of a frame: frees the buffers of pieces no longer in the model and the texture
    // objects of textures no piece, background image or model texture group names any more.
    void ReleaseUnusedDrawData();
    CPieceBufferSet m_PieceBuffers;
    // 32789: the principal-tension colours of the pieces with the colour scale, on or off.
    void ShowDeformation();
    // Its menu state: the display settled first (it ends once its colour scale is gone or cancelled),
    // then enabled with pieces on a shown layer, checked while it shows.
    void OnUpdateShowDeformation(CCmdUI* pCmdUI);
    // Without its colour scale, or with the scale cancelled, the deformation display is off.
    void SettleDeformationDisplay();
    void ToggleTensionDisplay();
    void ShowColorScaleDlg();
    void GetDefaultDeformRange(double& lo, double& hi) const;
    void UpdateDeformColors();
    // The tension under the cursor in status pane 1.
    void ShowDeformAtCursor(CPoint point);
    // The value under the cursor goes, and with it the status bar's readout (the colour scale's cancel).
    void ClearDeformValues();
    // The deformation display and the four other analysis switches off, the colour scale hidden.
    void SwitchAnalysisOff();
    void CloseTextureTools();
    // The chosen image onto the piece under the cursor (or onto all pieces), one code-27 step.
    void ApplyChosenTexture(CPoint point);
    // m_strTexFile onto every piece (all) or the selected pieces, one code-27 step (none without a piece).
    void ApplyTextureFile(bool all);
    bool OnLButtonDownTexture(CPoint point);
    bool OnMouseMoveTexture(CPoint point);
    void OnLButtonUpTexture(CPoint point);
    // A window point on the view's plane through the origin.
    qorb::Pnt3 DepthZeroPoint(CPoint point);
    // Mode 52: the document's current texture onto the clicked piece, one code-29 step.
    bool OnLButtonDownTextureCopy(CPoint point);
    static constexpr double kMinTextureScale = 0.01, kMaxTextureScale = 10.0;
    double m_dSurfaceOffset = double(0.05f);
    double m_dPieceOpacity = 0.8;
    bool m_bShowDeform = false;
    bool m_bTensionDisplay = false;
    // The other analysis displays, not built here: [0] the second colour-scaled display.
    bool m_bAnalysisSwitches[3] = {false, false, false};
    bool m_bTextureTools[4] = {false, false, false, false};  // the texture toolbar's switches
    double m_dDeformHover = 0.0;
    int m_nRenderModeBeforeDeform = 3;
    int m_nRenderModeBeforeTexture = 1;
    qorb::cvector<int> m_TexToolPieces;
    qorb::Pnt3 m_ptTexDragPrev;
    // The texture library's image waiting for its pieces (m_bTexturePickMode): the views' button
    // release drops m_strTexFile onto the piece under it, or onto all pieces with m_bTexAllPieces.
    bool m_bTexAllPieces = false;
    // Mode 28, an arrow key released: the texture of the last texture-tool piece moves by the key's
    // pixel step through the pattern view's move step; true when it moved.
    bool NudgeTextureByKey(UINT nChar);

    // ==== measuring on the model: line length and partial length (ModelViewMeasure.cpp), ruler, area
    // and the commands that start them (ModelViewMeasureTools.cpp), their overlay and text
    // (ModelViewMeasureOverlay.cpp) ====
    bool OnMouseMoveLineLength(int x, int y);
    bool OnLButtonDownLineLength(int x, int y);
    void UpdateLineLengthText();
    bool OnMouseMovePartLength(int x, int y);
    bool OnLButtonDownPartLength(int x, int y);
    void OnLButtonDownRuler(UINT nFlags, int x, int y);
    void OnMouseMoveRuler(int x, int y);
    void ComputeRulerValues(qorb::cvector<double>& values);
    bool OnLButtonDownArea(int x, int y);
    void ToggleLineLengthTool();
    void TogglePartialLengthTool();
    void ToggleAreaTool();
    void ToggleRulerTool();
    void DrawMeasureOverlay();
    bool DrawMeasureSegments();
    // A model length in the unit of the length and area tools: unit factor x length scale / mesh scale.
    double MeasureDisplayFactor() const;
    // The first fit spline in document order that holds the line id; -1 for none.
    int FitSplineOfLine(int lineId) const;
    qorb::cvector<int> m_PartLengthLines;  // ids of the lines the second measuring point may lie on
    // The window size when the first text was drawn after the per-model reset; texts keep their size
    // relative to it.
    double m_dRefClientWidth = 0, m_dRefClientHeight = 0;
    bool m_bRefClientSize = false;

    // ==== drawing seams: the straight-line and curve tools (ModelViewLineTool.cpp, ModelViewCurveTool.cpp),
    // their previews and the lines on the model (ModelViewLineDrawing.cpp), undo while drawing and the
    // services for the frame and the document (ModelViewDrawingUndo.cpp) ====
    bool OnMouseMoveLine(int x, int y);
    bool OnLButtonDownLine(int x, int y);
    bool OnMouseMoveCurve(int x, int y);
    bool OnLButtonDownCurve(int x, int y);
    // The click step both tools share; the curve branch continues in PlaceCurvePoint.
    void PlaceLinePoint(int x, int y);
    bool ContinueAcrossSurfaces(qorb::Pnt3& start, int& startFace, qorb::Pnt3& end, int& endFace, int hoverLine);
    bool FindPairedLoopPoint(int line, int face, const qorb::Pnt3& point, int& outFace, qorb::Pnt3& outPoint);
    bool ShowDrawingLength(int x, int y);
    bool BuildPreviewSegment(const qorb::Pnt3& start, int startFace, const qorb::Pnt3& end, int endFace,
                             qorb::C3DLine& out);
    // Ends the running curve: two points give one straight line, more a fit spline.
    void AddDrawnSpline();
    void UnDo() override;
    void ReDo() override;
    bool IsUndoAvailable() const;
    bool IsRedoAvailable() const;
    void CanDrawNotch(CCmdUI* pCmdUI);
    bool CanMeasureLineLength() const;
    bool CanMeasurePartialLength() const;
    bool CanMeasureArea() const;
    bool IsLayerHasCutLines(int layer) const;
    // Stores the window corners at the default zoom in the document (the fit of an imported mesh).
    void FitViewToScale();
    void DrawModelLines();
    void DrawCutLines();
    void DrawSplineCtrlPoints();
    void DrawFreehandLines();
    void DrawBoundaryLines();
    void DrawLinePreview();
    void DrawPlanePreview();
    void DrawCurvePreview();
    void ResetLineVisibility();
    void UpdateLineVisibility(unsigned from);
    bool IsHoverDartLine(int i) const;
    bool IsHoverCutLine(int i) const;
    bool IsLineOfHoverSpline(int i) const;
    // The cut lines from buffers: built again when the digest of the lines and how they are shown
    // changes, all recoloured when the colours or the selection change, and on a hover change only
    // the lines the old and the new hover name.
    void UpdateCutLineBuffers();
    std::uint64_t CutLineGeometryStamp();
    std::uint64_t CutLineColorStamp() const;
    bool CutLineColor(unsigned line, float rgb[3]) const;  // true: the line is highlighted
    void RecolorCutLine(unsigned line);
    CCutLineBuffers& GetCutLineBuffers() { return m_CutLineBuffers; }
    // A model length in display units, and as the document's precision prints it (empty outside 1..4).
    double ToDisplayLength(double modelLength) const;
    CString FormatDisplayLength(double displayLength) const;

    bool m_bCanDraw = true;
    qorb::Pnt3 m_ptLastPoint;
    qorb::Pnt3 m_ptLastClicked;
    qorb::Pnt3 m_ptHoverPoint;
    bool m_bAlignGuideAllowed = false;
    qorb::Pnt3 m_ptAlignBase;
    qorb::C3DLine m_PreviewLine;
    double m_dCutLineWidth = 1.5;
    // The length display while drawing: segments in the running total, the anchor it measures from,
    // the segment end last measured and whether the text is shown.
    int m_nLengthSegments = 0;
    qorb::Pnt3 m_ptLengthAnchor, m_ptLengthEnd;
    int m_nLengthAnchorFace = -1, m_nLengthEndFace = -1;
    bool m_bLengthAnchorSet = false;
    bool m_bLengthTextShown = false;
    CPoint m_ptMeasureClick{0, 0};
    qorb::Pnt3 m_ptMeasureLabel;
    qorb::Pnt3 m_ptGuideStart;
    CPoint m_ptGuideStartScreen{0, 0}, m_ptGuideCursorScreen{0, 0};
    bool m_bStartOnBoundary = false;   // the click step moved the segment start onto the boundary
    // The curve: its points as after the last accepted click (per-point undo and redo replay them), the
    // preview spline's lines and drawing points per segment, the ids its lines have in the preview
    // network, and the cursor spline drawn last with its strips.
    qorb::cvector<qorb::Pnt3> m_AcceptedPoints;
    qorb::cvector<int> m_AcceptedFaces;
    qorb::cvector<qorb::C3DLine> m_PreviewLines;
    qorb::cvector<qorb::cvector<qorb::Pnt3>> m_PreviewDrawPts;
    qorb::cvector<double> m_PreviewLengths;
    qorb::cvector<int> m_PreviewLineIds;
    bool m_bPreviewNetworkValid = false;
    qorb::cvector<qorb::cvector<qorb::Pnt3>> m_CursorDrawPts;
    qorb::cvector<qorb::C3DLine> m_CursorLines;
    qorb::cvector<double> m_CursorLengths;
    // Face visibility the line display states were computed for.
    unsigned m_nFaceVisibilityStamp = 0;
    unsigned m_nLineVisibilityCount = 0;
    bool m_bLineVisibilityHidden = false;
    struct CutLineHover {
        int line = -1, spline = -1;
        bool onLine = false;
        qorb::Pnt3 point;
    };
    CCutLineBuffers m_CutLineBuffers;
    std::vector<char> m_CutLineHighlight;  // per line: hovered or selected (its ends are drawn)
    std::uint64_t m_nCutLineColorStamp = 0;
    CutLineHover m_CutLineHover;

    // ==== grain lines and arrows into the waiting patch (ModelViewGrainLine.cpp); x, y window pixels ====
    // Command 32815: the grain-line tool (mode 21) on, or off when it runs; a waiting patch stays.
    void ToggleGrainLineTool();
    bool OnLButtonDownGrainLine(int x, int y);
    void PlaceGrainLine(int x, int y, bool& success);
    bool OnMouseMoveGrainLine(int x, int y);
    void BuildGrainArrow(int x, int y, bool create, bool& success);
    // A drag of the handle of the grain arrow of the waiting patch (mode 10 or no tool).
    bool OnMouseMoveUnwrap(int x, int y);
    // A click on the waiting patch's boundary: the boundary point and the direction into the patch
    // are kept for the engine, which makes the arrow. True when the click hit the boundary (it is
    // taken as used even when no arrow could be made).
    bool OnLButtonDownInsideArrow(int x, int y, qorb::CToyMesh* piece);
    CPoint m_ptGrainStartScreen{0, 0};
    qorb::Pnt3 m_ptGrainStart;
    int m_nGrainStartFace = -1;
    qorb::Pnt3 m_ptArrowEdgePt;        // the boundary point of the arrow into the patch
    qorb::Pnt3 m_ptArrowEdgeDir;       // and the direction into the patch there
    qorb::CToyMesh* m_pArrowEdgePiece = nullptr;

    // ==== the centre line and the symmetry line (ModelViewCentralLine.cpp) ====
    // The section of the model with the plane as cut lines of layer (three per closed loop) flagged
    // as centre lines, replacing the old ones of that layer; layer -1 gives the display-only line.
    // False, with the network as before, when a loop cannot be traced.
    bool DrawCentralLine(const qorb::Pnt3& P, const qorb::Pnt3& N, int layer);
    bool TraceCentralLoop(const qorb::Pnt3& seed, int seedFace, const qorb::Pnt3& N, const qorb::Pnt3& P, int layer,
                          qorb::cvector<int>& faces);
    // Command 33006: the centre line on layer 0, one undo step.
    void OnDrawCentralline();
    // Command 32796: the display-only symmetry line on or off.
    void OnShowSymPlane();

    // ==== hiding part of the model by a cutting plane (ModelViewCutPlane.cpp) ====
    // Command 33005: the cutting-plane tool on or off; 33007 shows every face again.
    void OnHidePart();
    void OnUpdateHidePart(CCmdUI* pCmdUI);
    void OnShowAll();
    bool OnMouseMoveCutPlane(int x, int y);
    void OnLButtonDownCutPlane(int x, int y);
    // Right click with the plane tool: drops the first point, or ends the tool when there is none.
    bool CancelPlanePoints();
    void DrawPlaneSection();
    // The side click: hides the faces reached from the clicked one without crossing the cut.
    void HideModelSide(int x, int y);
    // The visible face under at with its surface point; off the model -1, and p becomes the window
    // point on the view plane through *reference when one is given.
    int PickCutPlanePoint(CPoint at, qorb::Pnt3& p, const qorb::Pnt3* reference);
    CPoint m_ptFirstClick{0, 0};    // window point of the first plane point, for the alignment
    bool m_bFirstPtSnapped = false;  // the first plane point came from a snap target

    // ==== pencil lines on the pieces (ModelViewFreehand.cpp) ====
    void OnFreehandTool() { ToggleToolMode(TOOL_FREEHAND); }
    void OnLButtonDownFreehand(int x, int y);
    bool OnMouseMoveFreehand(int x, int y);
    // The release of the stroke (left-button-up of mode 25).
    void OnLButtonUpFreehand(int x, int y);
    // The one selected fit spline or cut line becomes a pencil line of the selected piece.
    bool ConvertToFreehandLine();
    void OnConvertToFreehandLine() { ConvertToFreehandLine(); }

    // ==== clipboard and edit commands (ModelViewClipboard.cpp) ====
    void CopyCutlines();
    void PasteCutlines();
    void DeleteSelected();
    void DeleteAll(bool ask);
    void OnEditDeleteAll() { DeleteAll(true); }
    void MirrorCutlines();
    void MirrorSelectedCutlines(int symmetry);
    // True when it erased the arrow.
    bool DeleteSelectedGrainLine();
    void ChangeModelSize();
    // The lines and splines copy puts aside; paste reads them and leaves them.
    qorb::cvector<qorb::C3DLine> m_ClipLines;
    qorb::cvector<qorb::C3DSpline> m_ClipSplines;

    // ==== moving what the idle click selected: the click and the drops (ModelViewIdleSelect.cpp),
    // the drags (ModelViewIdleDrag.cpp), the drag preview and the length labels
    // (ModelViewDragPreview.cpp), the arrow keys (ModelViewNudge.cpp), docking a line end on another
    // line and moving it by a distance (ModelViewDock.cpp) ====
    bool OnLButtonDownSelect(CPoint point);
    bool PickSelection(CPoint point);
    bool OnLButtonUpSelect(CPoint point);
    void EndCtrlPtDrag(CPoint point);
    // Moves the picked control points to the drop point; false when they stayed.
    bool DropCtrlPt(int x, int y, int dropX, int dropY, bool snapped);
    bool OnLButtonUpPatchDrag(CPoint point);
    // The grabbed piece's arrows and pattern states (piece, refined mesh) before an arrow drag changes
    // them; nothing for the work mesh.
    void TakeArrowDragStart(qorb::cvector<qorb::CGline>& arrows, qorb::cvector<_PatternTurnState>& turns);
    bool OnMouseMoveIdle(CPoint point);
    bool DragCtrlPoints(CPoint point);
    bool DragSelNotch(CPoint point);
    bool DragSelMark(CPoint point);
    void DrawDragPreview();
    bool MakeDragLine(const qorb::Pnt3& fixed, int fixedFace, const qorb::Pnt3& cursor, int cursorFace,
                      qorb::C3DLine& out);
    // The labels of m_LengthLabels, upright in front of the model.
    void DrawLengthLabels();
    void MoveCtrlPtByKey(UINT key, UINT repeat, UINT flags);
    bool SnapKeyMoveTarget(CPoint target, qorb::Pnt3& out);
    void EndCtrlPtKeyMove(UINT key, UINT repeat, UINT flags);
    bool MoveMarkByKey(UINT key);
    void OnDockCtrlPoint();
    bool PrepareDock();
    bool OnMouseMoveDock(int x, int y);
    bool OnLButtonDownDock(int x, int y);
    bool SelectDockBaseLine(int x, int y);
    bool SetDockBasePointOnLine(int baseId, int baseIndex, const qorb::C3DLine& base, int end, int x, int y);
    bool SetDockBasePointOnSpline(int baseId, int baseIndex, const qorb::C3DLine& base, int end, int x, int y,
                                  int spline);
    bool SetCtrlPtLengthOnLine(int end, double offset, double high, double low, bool flag, int baseLine, double d1,
                               double d);
    bool SetCtrlPtLengthOnSpline(int end, double offset, double high, double low, bool flag, int baseLine,
                                 int baseSpline, double d1, double d);
    void DrawDockOverlay();
    void ResetDockState();
    struct _LengthLabel {
        CString text;
        qorb::Pnt3 pos;
    };
    qorb::cvector<_LengthLabel> m_LengthLabels;
    bool m_bCtrlPtMoved = false;
    qorb::cvector<int> m_NewLineIds;       // lines the last control-point move made
    int m_nKeyMoveDx = 0, m_nKeyMoveDy = 0;
    qorb::Pnt3 m_KeyMoveOrigin;
    int m_nKeyStep = 1;
    bool m_bCtrlPtKeyMovePending = false;
    CPoint m_ptKeyMoveTarget{0, 0};
    bool m_bPencilPointInserted = false;
    qorb::Pnt3 m_DockEndPt[2];
    bool m_bDockEndOn[2] = {false, false};
    int m_nDockLine = -1, m_nDockSpline = -1;
    qorb::cvector<int> m_DockBaseLines[2], m_DockBaseSplines[2];
    bool m_bDockBaseSet = false;
    qorb::Pnt3 m_ptDockBase;
    int m_nDockBaseId = -1;             // id of the base line the dialog moves along
    // The one-unit tolerance of the last decimal shown (0.1 .. 0.0001).
    double DisplayTolerance() const;

    // ==== contour deformation of one part of the model mesh and its overlay
    // (ModelViewContourDeform.cpp, ModelViewContourOverlay.cpp); window points in pixels ====
    struct _ContourCurve {
        qorb::CSpline Spline;
        qorb::cvector<qorb::cvector<qorb::Pnt3>> PolyLines;  // one per span
        int nSelCtrlPt = -1;
    };
    // Command 33100: mode 39 on, or off when it runs; the phase starts again.
    void OnContourDeform();
    void OnUpdateContourDeform(CCmdUI* pCmdUI);
    void OnLButtonDownDeform(CPoint point);
    void OnMouseMoveDeform(CPoint point);
    void OnLButtonUpDeform(CPoint point);
    void OnRButtonUpDeform(CPoint point);
    bool PickContourPart(CPoint start, CPoint end, qorb::cvector<bool>& flags);
    bool BuildContourCurves(CPoint start, CPoint end, const qorb::ZBaseMesh& mesh);
    // 0 a control point, 1 a segment (index the span), -1 nothing.
    int PickContourCurve(CPoint point, int& index, qorb::Pnt3& at, int& curve);
    bool InsertContourCtrlPt(CPoint point);
    bool DeleteContourCtrlPt(CPoint point);
    bool DragContourCurve(CPoint point);
    void ApplyContourDeform();
    void DrawContourDeformOverlay();
    int m_nContourPhase = -1;
    CPoint m_ptContourPress{0, 0};
    qorb::Pnt3 m_ContourStrokeStart, m_ContourStrokeEnd;
    qorb::cvector<bool> m_ContourVertFlags;
    qorb::cvector<bool> m_ContourVertSide;
    qorb::cvector<qorb::Pnt2> m_ContourVertParams;  // t along the stroke, h the height factor
    _ContourCurve m_ContourCurves[2];
    qorb::Pnt3 m_ContourCurveBase[2];
    int m_nContourActiveCurve = -1;
    bool m_bContourModified = false;

private:
    // The contour tool's window point on the view plane through the origin, the unit normal of the
    // stroke plane, a point's (u, v) in curve k's frame, and the recorded step.
    qorb::Pnt3 ContourPoint3D(CPoint p);
    qorb::Pnt3 ContourStrokeNormal() const;
    qorb::Pnt2 ContourUV(const qorb::Pnt3& P, int k) const;
    void RecordContourUndo();
    // The curve branch of the click step; start and end as the shared steps left them.
    void PlaceCurvePoint(const qorb::Pnt3& prevLast, int prevLastFace, bool firstClick);
    bool CloseCurve();
    // The curve's points so far become a fit spline ending where the path to point leaves their part
    // of the mesh (one undo step); the curve then holds the entry into point's part and point. False,
    // with the curve as it was, when the split is refused.
    bool SplitCurveAtPartBorder(int face, const qorb::Pnt3& point);
    // The fit spline just added and its lines from firstLine on, as one undo step.
    void RecordNewSplineStep(unsigned firstLine);
    // The preview spline and network follow the placed points after undo or redo of a point.
    void SyncCurvePreview();
    void ClearCurveWork();
    // The hover of both tools; curve adds its earlier-point snap.
    bool HoverLineTool(int x, int y, bool curve);
    // The left click of both tools up to the click step.
    void ClickLineTool(int x, int y);
    // Window position of a model point (rounded); false without a context.
    bool WindowOf(const qorb::Pnt3& p, CPoint& out);
    // A cut line just made gets its crossing records and goes to the pending set (status 3).
    void StageNewLine(qorb::C3DLine& line);
    // The measuring tools' private steps: the label point under a click, the hover snap onto a line, a
    // window position as a ruler point in the view plane through the origin, the start of a tool, the text.
    void StoreMeasureLabelPoint(int x, int y);
    void SnapToHoveredLine(int x, int y, const qorb::C3DLine& line);
    qorb::Pnt3 RulerPoint(int x, int y, const qorb::Pnt3* snapped);
    void StartMeasureTool(int mode, bool clearPoints, bool clearLines);
    void DrawMeasureText();
    // One upright measuring label beside a point of the view plane, in front of the whole model.
    void DrawLabelText(const CString& label, const qorb::Pnt3& at, COLORREF color);

protected:
    // The steps of a right click that the modes share.
    void OnRButtonDownCurve();
    void OnRButtonDownMeasure();
    void OnRButtonDownIdle();
    // The grain-line tool's unfinished arrow goes: the piece's arrows from before it come back (the
    // waiting patch's are emptied); true when arrows changed.
    bool CancelGrainPreview();
    // F2: collects the open ends of the network for display, or frees them.
    void CollectOpenEnds();
    void FreeOpenEnds();
    // 33078 (Shift+R): with open ends shown (F2 held) the seam network is asked to link them.
    void OnLinkOpenEnds();
    // Makes this view the active pane of its frame (a click arrived while another pane was).
    void ActivateAsPane();

    // The view's side of a design's arrival at the document.
    struct DocHooks : CModelViewHooks {
        CModelView* view = nullptr;
        void ZoomToModel() override { view->ZoomToModel(); }
        void TakeLayerColors(const qorb::cvector<unsigned long>& colors) override;
        void BindToDesign() override { view->BindToDesign(); }
        void ClearScene() override { view->ClearScene(); }
        void FitViewToScale() override { view->FitViewToScale(); }
        void ApplyTextureFile(bool all) override { view->ApplyTextureFile(all); }
    } m_DocHooks;
    CModelSurface m_Surface;
    DECLARE_MESSAGE_MAP()
};
