#pragma once
// The 2D pattern view: the OpenGL pane of a design window that shows the flattened pieces of its
// document's design and edits them. Every tool is one value of toolMode (-1 default selection), and
// the mouse and key handlers route each event to the step of the running tool (PatViewInput.cpp).
// Its undo steps go into the one history of the 3D view's engine, each through one CPatEditStep.
// It works on its own frame's document, so two design windows edit two designs.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/pattern/C2DText.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/CWrinkle.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"
#include "render/GLView.h"
#include "render/OpenGLText.h"
#include "ui/view2d/DrawListCache.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatEditStep.h"
#include "ui/view2d/PatMeasureState.h"
#include "ui/view2d/PatViewRecords.h"
#include "ui/view2d/PatternRefresh.h"
#include "ui/view3d/MenuCaptionPositions.h"

class CWyDoc;
class CModelView;
class CChangeSeamBoundaryDlg;
class CCloseDlg;
class CLayoutDlg;
class CPtnPropertyDlg;
class CCmdUI;
class CStatusBar;
namespace qorb {
class ZModel;
}

// The colour slots of patColors that the configuration keeps (section "PatViewColor").
enum PatColorSlot {
    kPatBackground = 0,
    kPatBackgroundGrid = 1,
    kPatPiece = 2,
    kPatBoundaryLine = 3,
    kPatCtrlPoint = 4,
    kPatColorCount = 18
};

class CPatView : public CGLView {
    DECLARE_DYNCREATE(CPatView)
public:
    // Cursor resources the key handlers show.
    static constexpr unsigned kHandCursor = 112;
    static constexpr unsigned kMeasureCursor = 107;
    static constexpr UINT kChangeSeamMessage = WM_USER + 134;
    // The system cursors by their ids, and the cursor query's answer that the cursor stays as it is.
    static constexpr unsigned kArrowCursor = 32512, kCrossCursor = 32515, kKeepCursor = ~0u;

    CPatView();
    ~CPatView() override;

    // ---- document and panes ----
    // The document of this view's frame; null without one or while the system manager's
    // document-destroyed flag is set.
    CWyDoc* GetDocument() const;
    // Its current design model, or null.
    qorb::ZModel* GetModel() const;
    CModelView* GetModelView() const { return modelView; }
    CPatEditEngine& GetEditEngine() { return editEngine; }
    Cgl& GetGL() { return m_gl; }

    // ---- tool modes ----
    int GetToolMode() const { return toolMode; }
    // Ends the running tool: everything picked or half drawn goes and the mode is -1; clearPickedObjects
    // also empties the picked lines. Nothing while a tool's dialog step runs or in modes 46 to 49
    // and 58 (those tools end by their own right click). The second flag has no effect.
    void FreezePatEditing(bool clearPickedObjects, bool clearOther);
    bool IsDefaultSelect() const { return toolMode == -1; }
    bool IsMeshTranslate() const { return toolMode == 0; }
    bool IsDrawSpline() const { return toolMode == 1; }
    bool IsDrawStraightLine() const { return toolMode == 2; }
    bool IsInsertCtrlPoint() const { return toolMode == 3; }
    bool IsDeleteCtrlPoint() const { return toolMode == 4; }
    bool IsBreakCtrlPoint() const { return toolMode == 5; }
    bool IsMergeLines() const { return toolMode == 6; }
    bool IsDrawFreehandLine() const { return toolMode == 7; }
    bool IsMeasureDisOf2Points() const { return toolMode == 8; }
    bool IsMeasureAngleOf2Lines() const { return toolMode == 9; }
    bool IsMeasureAngleOf3points() const { return toolMode == 10; }
    bool IsMeasureLenOfPartialSpline() const { return toolMode == 11; }
    bool IsMeasureSplLen() const { return toolMode == 12; }
    bool IsMeasure2DArea() const { return toolMode == 13; }
    bool IsInputText() const { return toolMode == 14; }
    bool IsDrawEXPoint() const { return toolMode == 15; }
    bool IsLassoSel() const { return toolMode == 17; }
    bool IsDrawClosedLine() const { return toolMode == 18; }
    bool IsMirror() const { return toolMode == 19; }
    bool IsRubber() const { return toolMode == 20; }
    bool IsBmpManify() const { return toolMode == 21; }
    bool IsBmpMove() const { return toolMode == 22; }
    bool IsBmpRotate() const { return toolMode == 23; }
    bool IsCut() const { return toolMode == 24; }
    bool IsCopy() const { return toolMode == 25; }
    bool IsPaste() const { return toolMode == 26; }
    bool IsRotate() const { return toolMode == 27; }
    bool IsMoveAll() const { return toolMode == 28; }
    bool IsZoom() const { return toolMode == 29; }
    bool IsMeasureRuler() const { return toolMode == 30; }
    bool IsAdjustBndLnLength() const { return toolMode == 31; }
    bool IsSheetFFD() const { return toolMode == 33; }
    bool IsRotateToX() const { return toolMode == 34; }
    bool IsRotateToY() const { return toolMode == 35; }
    bool IsDraw2DGrainLine() const { return toolMode == 38; }
    bool IsSelectTrenchSimulationInfo() const { return toolMode == 40; }
    bool IsSelectStitchSimulationInfo() const { return toolMode == 41; }
    bool IsSetSeam() const { return toolMode == 42; }
    bool IsSetSeamChart() const { return toolMode == 43; }
    bool IsDrawFreehandSpline() const { return toolMode == 45; }
    bool IsDrawRectangle() const { return toolMode == 46; }
    bool IsDrawCircle() const { return toolMode == 47; }
    bool IsDrawArc() const { return toolMode == 48; }
    bool IsDrawFlounce() const { return toolMode == 49; }
    bool IsDraw2DNotch() const { return toolMode == 50; }
    bool IsDrawBtnHole() const { return toolMode == 51; }
    bool IsAlignSeamLine() const { return toolMode == 52; }
    bool IsMergePattern() const { return toolMode == 53; }
    bool IsAlign2Point() const { return toolMode == 54; }
    bool IsEditWrinkleDZ() const { return toolMode == 55; }
    bool IsTextureCopy() const { return toolMode == 56; }
    bool IsSetSewingLine() const { return toolMode == 57; }
    bool IsAlignCurve() const { return toolMode == 58; }
    bool IsCreateDart() const { return toolMode == 59; }
    bool IsInsertDart() const { return toolMode == 60; }
    bool IsAdjustDart() const { return toolMode == 61; }
    bool IsCreateDartFoldline() const { return toolMode == 62; }
    bool IsOnMeasurement() const;
    bool IsBmpOperator() const { return toolMode >= 21 && toolMode <= 23; }
    bool IsScenceOper() const { return toolMode >= 27 && toolMode <= 29; }
    // Mode 24 with a design that has a real piece (its last entry is the empty work slot); the base
    // view's own answer is false.
    bool IsCanCut() override;

    // ---- base-view queries ----
    bool IsCanCopy() override { return false; }
    // A cut or copy filled the clipboard and its piece has faces or 2D lines.
    bool IsCanPaste() override;

    // ---- accessors ----
    double& GetPointSize() { return pointSize; }
    int& GetCurrentMeshID() { return currentMeshId; }
    void SetRotInitFlag(bool on) { rotInitFlag = on; }
    void SetSnapCtlPntFlag(bool on) { snapCtlPntFlag = on; }
    void SetSnapFlag(bool on) { snapFlag = on; }

    // ---- colours ("PatViewColor" of the configuration store) ----
    // The five configured slots from their keys, each text read as a hexadecimal number (0 when it is
    // not one); SaveSettings writes them back as "%06X".
    void ReadSettings();
    void SaveSettings();

    // ---- laid-out patterns ----
    CPatternRefresh& GetPatternRefresh() { return patternRefresh; }
    // Refreshes the design's laid-out pattern records from the changed pieces (not in the layout
    // display).
    void UpdateLaidOutPatterns();

    // ---- ending the measurement ----
    // Clears the running measurement: its points and flags, result text, picks and length records.
    void Freeze2DMeasurement();
    // Takes the measurement marks along with moved or turned pieces: the measured segments, the
    // clicked points and ends, the value's place, and the length records of the current and the
    // selected pieces (of every piece with everyPiece). map moves one point in place.
    void MoveMeasureMarks(const std::function<void(qorb::Pnt3&)>& map, bool everyPiece);

    // ---- prompts, cursors and queries (PatViewPrompts.cpp) ----
    // The prompt of the running tool and its step.
    CString GetStatusPrompt() const;
    // Puts it into the first pane of the frame's status bar; nothing without a frame or a bar.
    void ShowStatusMsg();
    // The cursor of the pane, mode and buttons: a resource id, kArrowCursor, kCrossCursor or
    // kKeepCursor.
    unsigned GetCurCursorId() const;
    void SetCurCursor() override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    // One of the four modeless dialogs is shown.
    bool IsDlgOpened() const;
    // The shared history, or in the curve tool the points placed (undo) and taken back (redo).
    bool IsCanUnDo() override;
    bool IsCanReDo() override;
    // Enables the texture items and "Show &3D View" of the main window's menu.
    void ShowHideMenu();

    // ---- update handlers of the 2D commands (PatViewUpdate.cpp) ----
    void OnUpdate2DBKShowGrid(CCmdUI* pCmdUI);
    void OnUpdateBodyContour(CCmdUI* pCmdUI);
    void OnUpdatePtnProperty(CCmdUI* pCmdUI);
    void OnUpdateEditNewpattern(CCmdUI* pCmdUI);
    void OnUpdateAdjustBoundarylnLength(CCmdUI* pCmdUI);
    void OnUpdateAlignSeamLine(CCmdUI* pCmdUI);
    void OnUpdateEdit2DSeleteAllPattern(CCmdUI* pCmdUI);
    void OnUpdateTool2DText(CCmdUI* pCmdUI);
    void OnUpdateTool2DRotateX(CCmdUI* pCmdUI);
    void OnUpdateTool2DRotateY(CCmdUI* pCmdUI);
    void OnUpdateChangeSheetSize(CCmdUI* pCmdUI);
    void OnUpdateSheetFFD(CCmdUI* pCmdUI);
    void OnUpdateSheetFrozen(CCmdUI* pCmdUI);
    void OnUpdateCreateSeamBoundary(CCmdUI* pCmdUI);
    void OnUpdateSetSeam(CCmdUI* pCmdUI);
    void OnUpdateTolayoutView(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawFreehandSpline(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawRectangle(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawCircle(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawArc(CCmdUI* pCmdUI);
    void OnUpdateTool2dDrawFlounce(CCmdUI* pCmdUI);
    void OnUpdateDrawnotch(CCmdUI* pCmdUI);
    void OnUpdatePatternAlign2Point(CCmdUI* pCmdUI);
    void OnUpdatePatternMerge(CCmdUI* pCmdUI);
    void OnUpdateWrinkleDZ(CCmdUI* pCmdUI);

    // ---- measurement (PatViewMeasure.cpp) ----
    // A design model with a real piece (its list ends with the empty work slot).
    bool IsEnableMeasure() const;
    // The ruler starts again from no point.
    void HideRulerDialog();

    // ---- clipboard (PatViewMeasure.cpp) ----
    // Empties the pieces held for copy, cut and paste and the first clipboard mesh: no paste waits and
    // nothing is left to paste. The second clipboard mesh stays.
    void Freeze2DCopyAndPaste();

    // ---- markers (PatMarkers.cpp); they draw into the frame being drawn ----
    void ShowValueText(qorb::Pnt3 p, float value);
    void ShowCross(qorb::Pnt3 p, double size, unsigned long colour);
    void ShowRectAroundPoint(qorb::Pnt3 p, double size, unsigned long colour);
    void ShowRect(qorb::Pnt2 a, qorb::Pnt2 b);
    void ShowCircle(qorb::Pnt3 c, double r, bool inPixels);
    // The model lengths in x and in y of a window vector of dx by dy pixels.
    qorb::Pnt3 PixelsToModel(double dx, double dy);
    // The scale of a value text: (first client width / client width) × view height / k; the first
    // call with a client width records the first client size. With no width (now or at the first
    // call) the ratio is 1.
    double TextScale(double k);

    // ---- camera (PatViewCamera.cpp): an orthographic view down z; the scene node carries the pan ----
    // The projection and, unlike the base view, the model view with the pan: every conversion of a
    // window point sees the picture as drawn.
    void SetProjection() override;
    using CGLView::SetProjection;
    void BuildScene() override;
    // Frames the pieces taking part (all, or the selected ones), the seam chart or the layout.
    void ZoomAll() override;
    // Moves the picture by a model-space vector from the unpanned view.
    void TransViewPoint(qorb::Pnt3 p);
    // Zooms so that the model height h (in millimetres of the design) fills the window's height below
    // the top ruler when the rulers show, from the window's bottom left corner.
    void SetViewHeight(double h);
    // Zooms to the rectangle with the corners a and b.
    void ZoomInRegion(qorb::Pnt3 a, qorb::Pnt3 b);
    // The smallest view height the camera operations leave.
    static constexpr double kMinViewHeight = 5.0;
    // The coordinate read-out of the status bar (panes 3 and 4).
    void ShowStatusCoordinateInfo(const qorb::Pnt3& p) override;
    using CGLView::ShowStatusCoordinateInfo;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnSize(UINT nType, int cx, int cy) override;
    CRect clientRect{0, 0, 0, 0};

    // ---- undo glue and selection queries (PatViewUndo.cpp) ----
    // Undo and redo of the shared history through the 3D view's engine, then the 2D state repaired.
    void UnDo() override;
    void ReDo() override;
    int GetSelUnwrappedMeshIdx() const;
    bool IsHasSelUnwrappedMesh() const;
    bool IsSplineExistOnCurrSelPattern() const;
    void ClearSelObjects();

    // ---- drawing (PatViewScene.cpp) ----
    // The frame Render asks for, drawn when the loop is idle.
    void DrawFrame() override;
    // The pieces, their lines and the curve being drawn.
    void ShowAllMeshData();
    // The curve being drawn with its rubber band, and the crosses of the circle and arc tools.
    void ShowCurveBeingDrawn();
    void ShowShapeMarkers();
    void ShowMesh(qorb::CToyMesh* piece, bool wireframe);
    void ShowSpline(qorb::CToyMesh* piece, bool selected, bool drawCtrlPoints, int index);
    void ShowBackGoundGrid();
    void ShowPaperGrid();
    void ShowBGImage();
    // A background image of width x height pixels just loaded: centred in the view, as wide as fits
    // the view, shown.
    void PlaceBackgroundImage(int width, int height);
    // Ctrl and the right button drag the background image; with the left button too they scale it
    // (right or up enlarges), never below a fiftieth of its first size nor a half width of 1.
    void BGImageOnMouseMove(CPoint point);
    // The display switches a loaded design starts with; the render flag (0 outlines, 1 filled, 2
    // textured).
    void InitRenderFlag();
    int GetRenderFlag() const { return renderFlag; }
    void SetRenderFlag(int flag) { renderFlag = flag; }
    // Commands 32843 (the grid, shared with the 3D view), 32863 (feature lines), 33378 (body contour).
    void OnShow2DBKGrid();
    void OnShow2DFeatureline();
    void OnShowBodyContour();
    // Fills and lines of the pieces, compiled when what they show changes.
    CDrawListCache drawLists;
    float bgImageHalfWidth = 1.0f, bgImageInitHalfWidth = 1.0f;

    // ---- pieces between the view and the layout; the seam chart (PatViewLayout.cpp) ----
    // Command 32968: the selected pieces on the edit list rebuild their pattern records and leave the
    // list; the history is emptied and nothing stays selected.
    void OnTolayoutView();
    // The layout display (mode 44) with its dialog at the view's top right, made once.
    void InitLayout();
    // The layout dialog's length, area, net area and use from the model's layout figures.
    void ShowLayoutFigures();
    // The layout dialog destroyed and the layout display ended (the design's resources go).
    void DestroyLayoutDlg();
    // The pieces arranged in rows for printing (or the kept arrangement refreshed from them), the
    // pages shown and the finish window at the view's top right. Nothing with fewer than two pieces.
    void CreateSeamChart();
    // The layout dialog and the seam chart's finish window, which the view owns.
    void DeleteOwnedDialogs();
    // The left press at (1, 1) that ending a layout or seam chart sends the view. No button is down,
    // so the mouse capture the press takes is given back: it would swallow the next click elsewhere.
    void PressAtCorner();
    // The layout or the seam chart is shown: the view's editing is off.
    bool IsBlocked() const { return layoutMode || seamChartMode; }
    // The layout display or the seam chart switched on or off. The document keeps a copy of each
    // flag for its printouts and plots, since it cannot reach the view.
    void SetLayoutMode(bool on);
    void SetSeamChartMode(bool on);

    // ---- new pieces (PatViewNewPiece.cpp) ----
    // Command 33013: a rectangle of the entered size becomes a new piece, current, right of the
    // others and alone on the edit list; one undo step.
    void OnEditNewpattern();
    void NewPattern();
    // Moves the current piece i so that its box starts 10 right of the other pieces' box, centred
    // beside it, and fits the view.
    void SetUnwrappedMeshRightPosition(int i);

    // ---- a piece's outline (PatViewPieceOutline.cpp) ----
    // The current piece's outline becomes a chosen ".ptn" template's, centred on the piece; its
    // notches go. One step; nothing for a wrong extension or an unreadable template.
    void ImportPatternTemplate();
    // The piece's outline scaled about its line box's centre, lines, marks and notches following;
    // one step. Always true.
    bool AdjustPtnByScale(qorb::CToyMesh* piece, float factor);

    // ---- the frame's own overlays (PatViewOverlays.cpp), called by Render in its order ----
    // The seam chart's patterns with their numbers when the document numbers them.
    void ShowSeamChart();
    // The laid-out patterns and the dashed sheet outline after them.
    void ShowLayoutSheet();
    // The magenta square (a control point) or cross at the snap point.
    void ShowSnapMarker();
    // After the selection rectangle: the alignment anchors, the move rectangle, the rotation aid,
    // the segment lengths, the free spline trail and the rectangle preview.
    void ShowToolOverlays();

    // ---- moving, zooming, rotating and aligning pieces (PatViewMove.cpp, PatViewRotate.cpp,
    // PatViewAlign.cpp); each finished move or turn is one undo step whose move, or centre and angle,
    // the step writes into the document's pending undo data ----
    bool TransMeshOnLBDown(CPoint point);
    bool TransMeshOnMouseMove(CPoint point);
    bool TransMeshOnLBUp(CPoint point);
    void TransMeshOnKeyUp(unsigned key);
    void ZoomMeshOnMouseMove(CPoint point);
    // Records what the drag moved (code 34, or 37 and 40 for the seam chart and the layout) when
    // something moved, and starts the next drag afresh.
    void RecordMoveStep();
    bool RotateMeshOnLBDown(CPoint point);
    bool RotateMeshOnMouseMove(CPoint point);
    bool RotateMeshOnLBUp(CPoint point);
    // One turn of the selected pieces, seam-chart patterns or layout patterns from a to b.
    void RotateMs(qorb::Pnt3 a, qorb::Pnt3 b);
    void RotateXPtnByStrech(qorb::Pnt3 a, qorb::Pnt3 b);
    void RotateXPtnLTByStrech(qorb::Pnt3 a, qorb::Pnt3 b);
    // The signed angle (counter-clockwise positive) that turns a - c onto b - c, as the pieces' own
    // turn takes it; 0 when either lies on the centre.
    static double TurnAngle(qorb::Pnt3 a, qorb::Pnt3 b, qorb::Pnt3 c);
    // The circle at the rotation centre and the line to the last rotation point.
    void ShowRotateAidLine(qorb::CToyMesh* piece);
    bool AlignMeshOnLBDown(CPoint point);
    bool AlignMeshOnMouseMove(CPoint point);
    bool AlignMeshOnRBDown(CPoint point);
    // Turns piece about the first key point until the second lies on the horizontal (axis 0) or
    // vertical (1) line through it.
    void AlignMeshToXorY(qorb::CToyMesh* piece, CPoint point, int axis);
    void Align2PointOnLButtonDown(CPoint point);
    void ShowControlPointForAlign2Points();

    // ---- measuring tools, modes 8 to 13 and 30 (PatViewMeasureTools.cpp, PatViewMeasureLines.cpp) ----
    // They only read the design and record no undo step; the result stays in the measurement state
    // and ShowMeasureMessage draws it.
    bool Measure2PntDisOnLBDown(CPoint point);
    bool Measure2PntDisOnMouseMove(CPoint point);
    bool Measure3PntsAngleOnLBDown(CPoint point);
    bool Measure3PntsAngleOnMouseMove(CPoint point);
    bool Measure2LnsAngleOnLBDown(CPoint point);
    bool MeasureAreaOnLBDown(CPoint point);
    bool MeasureRulerOnLBDown(unsigned nFlags, CPoint point);
    bool MeasureRulerOnMouseMove(CPoint point);
    bool MeasurePartialLenOnLBDown(CPoint point);
    bool MeasureSplLenOnLBDown(CPoint point);
    void MeasureOnRButtonDown(unsigned nFlags, CPoint point);
    // The snap of a measuring move onto the line of the current piece under the cursor; true when a
    // snap point was found.
    bool PickForMeasure(CPoint point);
    // Length, |dx|, |dy| of the ruler over the mesh scale, and its direction in [0, pi].
    void SetRulerMeasureValue(qorb::cvector<double>& values);
    // The summed length of the lines of the measure selection as the text.
    bool SetSplLenMeasureValue(qorb::CToyMesh* piece);
    // A real piece of the design (not the trailing work slot), or null.
    qorb::CToyMesh* MeasuredPiece(int index);
    // The dispatch of a measuring mode's left click and move (handlers, PatViewInput.cpp).
    void MeasureStepOnLBDown(unsigned nFlags, CPoint point);
    void MeasureStepOnMouseMove(CPoint point);

    // ---- measurement display (PatViewMeasureDisplay.cpp), drawn by Render ----
    void ShowMeasureMessage();
    void ShowRuler();
    void ShowPtnBoundaryLength();
    void ShowEndpointTextForSelSeamLine();
    // The most ticks one ruler draws in a frame, whatever the zoom and scale.
    static constexpr int kMaxRulerTicks = 2000;
    // The rulers' unit is the height the view shows over this many; the top ruler's band is this many
    // units high.
    static constexpr double kRulerUnitsShown = 400, kRulerBandUnits = 1.2 * 15;

    // ---- default selection (PatViewSelect.cpp) ----
    // Mode -1: the press selects the piece and then the first item of it the cursor is on; the drag
    // moves that item (or draws the selection rectangle) and the release records the move as one step.
    // LBDown's answer is not used; MouseMove's is whether the 3D view must be redrawn; LBUp's is false
    // only for a selection rectangle too small to take.
    bool DefaultSelOnLBDown(CPoint point);
    bool DefaultSelOnMouseMove(CPoint point);
    bool DefaultSelOnLBUp(CPoint point);
    // Drops one level of selection; false only without a design.
    bool DefaultSelOnRBDown(CPoint point);
    // Command 32870: every piece of the document's edit list is selected, the last one current.
    void SeleteAllPattern();
    void OnEdit2DSeleteAllPattern();
    // The model's current selected piece, null when its index names no piece.
    qorb::CToyMesh* CurrentSelectedPiece() const;
    // Opens the drag's undo step (on the current selected piece, or on ids) and stages the channel,
    // before the drag's first change; false when no step can be opened.
    bool BeginDragStage(CPatEditStep::Channel channel, int code);
    bool BeginDragStage(CPatEditStep::Channel channel, int code, const qorb::cvector<int>& ids);
    // The item picks of a press on piece, in their order: -1 when none took the press, else the
    // press's answer. DragItemOnPiece likewise forwards a drag to the move step of the picked item.
    int SelectItemOnPiece(CPoint point, const qorb::Pnt3& p, qorb::CToyMesh& piece);
    // The two part lengths of line shown beside a picked notch at ratio along it.
    void ShowNotchPartLengths(qorb::CToyMesh& piece, int line, double ratio);
    int DragItemOnPiece(CPoint point, qorb::CToyMesh& piece);
    // The lines of the current selected piece that the selection rectangle takes, or the zoom to it.
    bool SelectInRect();

    // ---- points, pencil lines and feature lines (PatPointTool.cpp) ----
    // Mode 15: a point at the click (the snap point when the preview snapped) on the current piece,
    // one undo step (code 15).
    bool DrawExPointOnLBDown(CPoint point);
    // Drags the document's selected point (after 4 pixels with the left button); the drag or the key
    // run is one undo step (code 17).
    bool MoveExPointOnMouseMove(CPoint point);
    // The arrow keys move the selected point by the arrow-key step from where the run began.
    bool MoveEXPointOnKeyDown(UINT nChar);
    // Rubber (mode 20): deletes the point under the cursor.
    bool DeleteEXPointByRubber(CPoint point);
    // Drags the held feature-line segment with the left button.
    bool AdjustFLineOnMouseMove(CPoint point);
    bool AdjustFLineOnRBDown(CPoint point);
    bool MoveFreeHandLineOnLBUp(CPoint) { return false; }
    void ShowZPoint();
    void ShowZPoint(const qorb::CMarkPoint& point, const qorb::CToyMesh& piece);
    void ShowFreehandLine();
    void ShowFeatureLine();
    // The marks (the notches on cut lines) of every shown piece, the 3D view's selected one
    // highlighted, with its two part lengths while this view is active.
    void ShowMark();

    // ---- texts on pieces (PatTextTool.cpp) ----
    // Mode 14: a new label at the click through the text dialog; its font becomes every label's.
    bool DrawTextsOnLBDown(CPoint point, UINT nFlags);
    // A double click on a label of the current piece edits it through the text dialog.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    // Drags the selected labels of the selected piece (after 4 pixels with the left button).
    bool MoveTexts(CPoint point);
    void ShowText();

    // ---- notches (PatNotchDraw.cpp) ----
    // The 2D notches of every shown piece, with the picked one's two part lengths; ShowOneNotch draws
    // one notch on a cut line of a piece (the marks' drawing and the notch pick call it).
    void Show2DNotch();
    void ShowOneNotch(qorb::CNotch3D& notch, qorb::CToyMesh* piece);

    // ---- drawing lines, splines and shapes on the current piece (PatLineTools.cpp, PatShapeTools.cpp) ----
    // Each finished line or shape is one undo step (code 44) of the piece it was drawn on. A click uses
    // the snap point the last mouse move found, else the cursor's point on the pattern plane.
    // Line tool (2): every second click is a straight segment, the next one starting at its end.
    bool DrawLineOnLBDown(CPoint point);
    // Snap of the line tool's next point (also the point tool's, mode 15); false without a piece or
    // for a cursor off the window.
    bool DrawLineOnMouseMove(CPoint point);
    // Drops the pending start point, or ends the tool when there is none; nothing with Alt held.
    bool DrawLineOnRBDown(CPoint point);
    // Spline tool (1): a click adds a control point; a click on the first point closes and commits.
    bool DrawSplineOnLBDown(CPoint point);
    bool DrawSplineOnMouseMove(CPoint point);
    // Commits the spline being drawn (two points or more; closed when its ends meet) to the current
    // piece, or ends the tool when none was begun. False, keeping it, with Alt held or in modes 47 to
    // 49.
    bool DrawSplineOnRBUp();
    // Free-hand spline (45): the stroke between press and release becomes one fitted curve.
    bool DrawFreeSplineOnLBDown(CPoint point);
    bool DrawFreeSplineOnMouseMove(CPoint point);
    bool DrawFreeSplineOnLBUp(CPoint point);
    bool DrawFreeSplineOnRBDown(CPoint point);
    void OnTool2dDrawFreehandSpline();
    // Rectangle (46) from two corners, circle (47) from its centre and a point on it, arc (48) through
    // three points; the flounce tool (49) has a mode only. Each ends after its shape.
    bool DrawRectOnLBDown(CPoint point);
    bool DrawRectOnMouseMove(CPoint point);
    bool DrawRectOnRBDown(CPoint point);
    bool DrawCircleOnLBDown(CPoint point);
    bool DrawCircleOnMouseMove(CPoint point);
    bool DrawCircleOnRBDown(CPoint point);
    bool DrawArcOnLBDown(CPoint point);
    bool DrawArcOnMouseMove(CPoint point);
    bool DrawArcOnRBDown(CPoint point);
    void OnTool2dDrawRectangle();
    void OnTool2dDrawCircle();
    void OnTool2dDrawArc();
    void OnTool2dDrawFlounce();
    // The point a shape preview works with: the snap on the current piece's lines (when snapping is
    // on), else the cursor's point on the pattern plane.
    qorb::Pnt3 ShapePoint(CPoint point);
    // Adds the splines to piece with their line records as one undo step (code 44): generate mode 2
    // on a piece with seam allowances when setGenerateMode, else as given; selectNew makes the last
    // one the only picked line. False, with the piece unchanged, when the step cannot be recorded.
    bool CommitDrawnSplines(qorb::CToyMesh* piece, qorb::cvector<qorb::CSpline>& splines, bool setGenerateMode,
                            bool selectNew);
    bool CommitDrawnSpline(qorb::CToyMesh* piece, const qorb::CSpline& spline, bool setGenerateMode, bool selectNew);

    // ---- measuring, text and align starters, the curve-library step (PatToolStarters.cpp) ----
    // Each toggles its mode: on again it ends the tool, else it ends the running tool and starts its own.
    void InitMeasureLengthOfLine();
    void InitMeasure2PntDistance();
    void InitMeasureLenPartialSpl();
    void InitMeasureArea();
    void InitMeasureAngleOf2Lns();
    void InitMeasureAngleOf3Pnts();
    void InitMeasureRuler();
    void OnTool2DText();
    void OnTool2DRotateX();
    void OnTool2DRotateY();
    // Mode 58: two ends of boundary lines of the selected piece take the chosen library curve between
    // them. Nothing without a chosen curve.
    void AlignCurveOnLButtonDown(CPoint point);

    // ---- the notch tools (PatNotchTool.cpp) ----
    // Mode 50: the hover snaps to the boundary line under the cursor (control point, division point or
    // projection) with its two part lengths; a click puts a new 2D notch there (undo code 51); the
    // right button ends the tool.
    bool Draw2DNotchOnMouseMove(CPoint point);
    bool Draw2DNotchOnLBDown(CPoint point);
    bool Draw2DNotchOnRBDown(CPoint point);
    // The select tool's drag of the current piece's 2D notch index along a boundary line of its kind
    // (a V notch only onto a seam-allowance outline, a slit onto any other); the drag step records it
    // (code 53) when the button goes up.
    bool Move2DNotchOnMouseMove(CPoint point, int index);
    // The rubber (mode 20, left button held, notches shown): the 2D notch under the cursor (code 52),
    // else the notch on a cut line selected in the 3D view; or the notch on a cut line under it.
    bool Delete2DNotchByRubber(CPoint point);
    bool DeleteNotchByRubber(CPoint point);

    // ---- button holes (PatBtnHoleTool.cpp) ----
    // Mode 51: the hover keeps the line tool's snap point; a click on the current piece opens the
    // button-hole dialog on a live preview and stores the row it confirms (undo code 57); the right
    // button ends the tool.
    bool DrawBtnHoleOnMouseMove(CPoint point);
    bool DrawBtnHoleOnLBDown(CPoint point);
    bool DrawBtnHoleOnRBDown(CPoint point);
    // Every kind-1 row of the shown pieces, and the preview with its cross while the dialog is open.
    void ShowBtnHole();
    // count holes at equal spacing along the piece's line from a (on segment segA) to b (segB), or
    // around a closed line from a when a and b coincide: each record's position, its step field (the
    // segment's direction turned by angle radians) and its ratio along the line. False, with holes
    // empty, without a piece, for a line out of range or a count below 1.
    bool CreateBtnHole(qorb::CToyMesh* piece, int line, qorb::Pnt3 a, int segA, qorb::Pnt3 b, int segB,
                       qorb::cvector<qorb::_ButtonHole>& holes, int count, float angle);
    // Kept for its callers' form: changes nothing.
    bool CreateBtnHole(qorb::CToyMesh* piece, qorb::_ButtonHole& hole, qorb::Pnt3 a, float f, int i, qorb::Pnt3 b);

    // ---- darts and knife pleats (PatDartTool.cpp) ----
    // Spaces count darts along the picked line of the current piece, opens a gap of width at each and
    // bends the line so that its end-to-end distance stays: dartInsertOutline gets the line's parts
    // between the openings (kind 3 then the whole line with the openings closed), dartInsertShapes one
    // point list per dart or pleat, for the kind dartInsertParam (1, 3 darts, 2 pleats). False with
    // the line cut but unbent when it cannot be done; false at once, the lists kept, without exactly
    // one picked line, for a count below 1, a length of 0 or less or a width above twice the length.
    bool CreateDartsOnLines(int line, int count, float width, float length);
    void ShowDartBeingInserted();
    void ShowDartSideText();
    // The knife-pleat tool (mode 55): the fold line's second point follows the cursor and snaps to a
    // boundary line; the right button cancels the fold line, or leaves the tool (not with Alt).
    bool EditWrinkleDzOnMouseMove(CPoint point);
    bool EditWrinkleDzOnRBDown(CPoint point);
    bool AdjustDart(CPoint point);
    // The knife pleat being edited: while its dialog is open, the fold lines of `wrinkle` as the
    // dialog leaves them after each change.
    void ShowWrinkleBeingEdited();

    // ---- snapping aids (PatViewSnapAids.cpp) ----
    // The dashed guide of the axis alignment: from the axis reference point both ways along the axis
    // step, 108 dashes of 9 steps with gaps of 3, black and one pixel wide; colour and width stay.
    void ShowAidedLine();

    // ---- control-point editing (PatViewCtrlPoints.cpp) ----
    // Modes 3, 4 and 5 on mouse move: the snap onto the one selected spline's polyline (3) or its
    // control point under the cursor (4, 5).
    bool InsertSplCtrlPntOnMouseMove(CPoint point);
    bool DelSplCtrlPntOnMouseMove(CPoint point);
    bool BreakSplOnMouseMove(CPoint point);
    // Mode 3: the first click selects a spline, each further click on it inserts a control point.
    bool InsertSplCtrlPntOnLBDown(CPoint point);
    // Mode 5: breaks the one selected spline at its control point under the cursor.
    bool BreakSplOnLBDown(CPoint point);
    // The snap of a dragged control point: the axis of a two-point line's other end, then a control
    // point, division point or the polyline of the spline under the cursor (only selected splines
    // with shift held, never them without); true for a control-point snap.
    bool AdjustSplineOnMouseMove(CPoint point);
    // The one selected spline's first (0) or last control point becomes the snap point.
    void SetAdjustCtrlPnt(int index);
    // The selected splines as the drag moves them, with their length read-outs.
    void ShowMovingSplines();
    // A black point 1.2 times the point size at point + offset.
    void HighlightCtrlP(qorb::Pnt3 point, qorb::Pnt3 offset);
    // The align tools' points: feature-line points and grain-line ends of the current piece.
    void ShowFGCtrlPnt();

    // ---- grain lines (PatGrainLines.cpp) ----
    // Grabs an arrow of the current piece (left button) and lets it go (right button).
    bool Adjust3DGLnOnLBDown(CPoint point);
    bool Adjust3DGLnOnRBDown(CPoint point);
    // The drag of a grabbed arrow: its point at arrowGrabParam follows the cursor.
    void Adjust3DGLnOnMouseMove(CPoint point);
    // The arrows from the 3D model on the piece, drawn with it.
    void Show3DGrainLine(qorb::CToyMesh* piece);
    // The piece's own 2D grain line, on pieces that have exactly one.
    void Show2DGrainLine();

    // ---- textures and materials (PatTextureDraw.cpp) ----
    // The piece's faces with its texture; nothing for a piece without a texture file or whose
    // texture index names no texture (it is then drawn untextured).
    void ShowTextureIn2D(qorb::CToyMesh* piece);
    // "Material: name" near the lower left corner for the one selected piece with a material.
    void ShowMaterialName();

    // ---- deformation display (PatDeformDisplay.cpp) ----
    // The piece's faces in their deformation colours (outlines with wire).
    void ShowDeformColorIn2D(qorb::CToyMesh* piece, bool selected, bool wire);
    // "min% ~ max%" under every selected visible piece.
    void ShowDeformationRange();
    // The warp and weft legend at a fixed place near the window's lower left corner.
    void ShowColorSign();
    // The deformation under the cursor in the status bar's second pane.
    void GetDeformValueOnMouseMove(CPoint point);

    // ---- pencil strokes, the 2D grain line, rubbers and line conversions (PatFreehandTool.cpp,
    // PatGrainLineTool.cpp, PatRubbers.cpp, PatLineConvert.cpp) ----
    // Mode 7: the press starts a pencil line on the piece under the cursor (else the current one),
    // the drag adds points more than 0.1 apart; the release records the stroke (code 12) on its piece.
    void DrawFreehandLnOnLBDown(CPoint point);
    void DrawFreehandLnOnMouseMove(CPoint point);
    // Ends the stroke: one step when it has two points or more, else it goes without a trace.
    void FinishFreehandStroke();
    // The end of a feature-line drag: its step (code 26) when the drag moved the line.
    void AdjustFLineOnLBUp(CPoint point);
    // Command of the grain-line tool (mode 38), which toggles it.
    void DrawGrainline();
    // Mode 38: the first click takes the model's current piece and its first end (the old line goes),
    // the second the other end, snapped to the axes of the first unless Shift is held (code 21);
    // false for a second end on the first. The right click before the second end puts the old line
    // back, else ends the tool.
    bool Draw2DGLineOnLBDown(CPoint point);
    void Draw2DGLineOnMouseMove(CPoint point);
    bool Draw2DGLineOnRBDown(CPoint point);
    // Drops the line being drawn and puts back the piece's line from before it.
    void CancelGrainLine();
    // The drag of a grabbed 2D grain line (as a whole); false for less than a pixel of movement.
    bool Adjust2DGLnOnMouseMove(CPoint point);
    // The arrow keys move the grabbed 2D grain line, or arrow, by keyStep pixels from where the run
    // began; false for another key or nothing to move. MoveGrainLinesOnKeyDown picks the one grabbed.
    bool Move2DGLnOnKeyDown(UINT nChar);
    bool Move3DGLnOnKeyDown(UINT nChar);
    bool MoveGrainLinesOnKeyDown(UINT nChar);
    // Rubber passes over the current piece: a line (codes 45 with 8 and 52 as its notches changed)
    // or a pencil line (13, emptied in its place) on the fourth pass, an arrow (10) on the fourth,
    // the 2D grain line (22) at the first; the answers as each step's own.
    bool DeleteBoundLineByRubber(CPoint point);
    bool DeleteFreehandLnByRubber(CPoint point);
    bool Delete2DGLineByRubber(CPoint point);
    bool Delete2DGLnByRubber(CPoint point);
    bool Delete3DGLnByRubber(CPoint point);
    // Commands 33179 and 33384: the picked lines of the current piece become pencil lines along their
    // polylines, in selLines order; the one picked line becomes a gather line (one sine wave per full
    // 20 units, 16 points each, amplitude a quarter wave). One step each.
    bool ConvertSelClinesToFreeline();
    bool ConvertSelClinesToGatherLine();
    // A real piece of the design by index (not the trailing work slot), or null; an undo step opened
    // on one piece (true when it is open already).
    qorb::CToyMesh* RealPiece(int index) const;
    bool OpenStepOn(CPatEditStep& step, const qorb::CToyMesh& piece);
    // Parts of the steps: the start of a stroke on a piece; the second end of a grain line at
    // the cursor (true when snapped to an axis); a grabbed grain line's move to a model point; the
    // target of an arrow key from the key-move base (points, grain lines, arrows), at z of middle; the conversions' step and removal of lines.
    bool StartFreehandStroke(int index, CPoint point);
    bool SnapGrainEnd(CPoint point, qorb::Pnt3& end);
    bool Move2DGrainLineTo(CPoint point, const qorb::Pnt3& target);
    bool KeyMoveTarget(UINT nChar, const qorb::Pnt3& middle, qorb::Pnt3& target, CPoint& window);
    bool OpenConversionStep(qorb::CToyMesh& piece, CPatEditStep& step);
    bool RemoveConvertedLines(qorb::CToyMesh& piece, qorb::cvector<int> lines, CPatEditStep& step);

    // ---- copies dragged onto the layout sheet (PatViewLayoutDrop.cpp) ----
    // The layout pane, when the frame gave one.
    class CLayoutView* LayoutPane() const;
    // The laid-out copy of the piece the layout pane is dragging, -1 when it drags none.
    int DraggedLayoutCopy() const;
    // Over the sheet the dragged copy follows the pointer; false when no copy is dragged.
    bool DragLayoutCopyOnMouseMove(const qorb::Pnt3& p);
    // The button let go over the sheet: the copy is placed, its piece has one copy less to place,
    // the history is emptied; false when no copy was dragged.
    bool DropLayoutCopyOnLBUp();
    // A copy moved alone on the sheet is placed again from where it was let go; the shift is kept as
    // the document's last layout shift for the move's undo step.
    void ReplaceMovedLayoutCopy();

    // ---- marked spline ends (PatSplineEnds.cpp) ----
    // A square around the first or last control point of each marked open end of the piece's
    // outline splines; an entry naming no spline of the piece is skipped.
    void ShowMarkedSplineEnds(const qorb::CToyMesh& piece);

    // ---- moving control points, merging lines, deleting control points (PatCtrlPointMoves.cpp,
    // PatLineMerge.cpp) ----
    // Moves the selected control points of the current piece to p (model plane): the lines follow,
    // marks and 2D notches on them too. The move stages the piece into the open step (the drag's or
    // the key run's, opened here when none is); false with nothing changed or staged when nothing
    // moved, the engine refused, or a straight line would then lie along another.
    bool AdjustSpline(qorb::Pnt3 p);
    // The end of a drag of control points: moves them to the snap point or the release point, unless
    // the press was a click or the snap is a neighbouring control point, and records the step
    // (46, with 8 and 53 when marks or 2D notches followed). Always true.
    bool AdjustSplineOnLBUp(CPoint point);
    // An arrow key moves the last selected control point (and the others with it) by the key step
    // from where the key run began; with Shift and snapping on it snaps to another line under it.
    // The key's release records the run.
    void MoveCtrlPOnKeyDown(unsigned key);
    void MoveSplineOnKeyDown(unsigned key);
    // Mode 6: each click adds the line under it to the picked lines and merges them as soon as two are
    // picked. MergeMultiSplines joins the picked lines of the one selected piece into its last line as
    // one step ({8, 52, 45} by the notch flags); false only without exactly one selected piece.
    bool MergeSplOnLBDown(CPoint point);
    bool MergeMultiSplines();
    // Mode 4: a click on a line picks it, a click on a control point of the picked line deletes that
    // point (joining two lines at their common end) as one step {46, 8, 53, 59}. True for a handled
    // control-point click.
    bool DelSplCtrlPntOnLBDown(CPoint point);

    // ---- dragging a notch on a cut line; the notch and button-hole tools (PatNotchDrag.cpp) ----
    // The drag of the current piece's cut-line notch index: its tip snaps onto the line under the
    // cursor, the V opens square to it (or along a corner's bisector) to the side it opened to, and
    // the model's notch follows. True when the notch moved; a move the model refuses leaves it as it
    // was.
    bool MoveNotchOnMouseMove(CPoint point, int index);
    // Toggle the notch tool (mode 50) and the button-hole tool (mode 51).
    void DrawNotch();
    void DrawBtnHole();

    // ---- seam allowances, darts on lines, insertion, knife pleats (PatSeamTool.cpp, PatDartOnLine.cpp,
    // PatDartInsert.cpp, PatKnifePleat.cpp); each finished change is one undo step ----
    // Command 32911: one width for the allowance of every selected piece (its dialog); 32959: the
    // allowances of the selected pieces removed after a question; message 0x486: the seam dialog's
    // values given to the picked line. A failing piece is left exactly as it was.
    void OnCreateSeamBoundary();
    void OnDeleteSeam();
    LRESULT OnChangeSeam(WPARAM wParam, LPARAM lParam);
    // Command 32958: the seam dialog shown for the seam tool (mode 42); the click picks the piece and
    // its boundary line (or a junction of lines) and loads the line into the dialog.
    void OnSetSeam();
    // The seam tool's modeless window hides (it stays made).
    void HideSeamToolWindow();
    void SelectLineOnSetSeam(CPoint point);
    // Line line of piece index piece takes both widths and corner types, its neighbours the matching
    // corners; false when the piece or line is not there.
    bool SetSeamMarginForOneBoundary(int piece, int line, double startWidth, double endWidth, int startCorner,
                                     int endCorner);
    // Command 33200 (mode 52, with one picked line and one selected piece), command 33326 (mode 57);
    // the mode-52 click has no step.
    void OnAlignSeamLine();
    void OnSetSewingLine();
    bool AlignSeamLineOnLBDown(CPoint point);
    // The shared click of the dart tools: the current piece selected alone and the line under the
    // cursor the one picked line; its index, or -1 (nothing picked).
    int PickDartToolLine(CPoint point);
    // Mode 59: the picked dart line (one end on another line, the other free) opened by the entered
    // width into two legs with a cap, the base line split and bent to the legs' ends.
    bool CreateDartOnLine(CPoint point);
    // Mode 62: the cap of the dart whose leg is clicked (the other leg found at the tip).
    bool CreateDartFoldLineFromSelClines(CPoint point);
    // Mode 60: darts or pleats inserted along the clicked line through the insertion dialog.
    bool InsertDartAndWrinkle(CPoint point);
    bool InsertWrinkleOnLine();
    // Command 552 and the mode-55 click: the knife pleat's centre line from two points, then its dialog.
    void OnWrinkleDZ();
    bool EditWrinkleDzOnLBDown(CPoint point);

    // ---- texture placement tools (PatTextureTools.cpp) ----
    // Modes 21 scale, 22 move, 23 rotate: the press makes the model's current piece the only selected
    // one; each drag step of at least 0.001 changes its texture placement; the release records the
    // drag as one code-29 step.
    bool TextureDisposeOnLBDown(CPoint point);
    void TextureDisposeOnMouseMove(CPoint point);
    // One drag step of piece's texture towards the pattern point p (the 3D view's arrow nudge too).
    void TextureDisposeOnMouseMove(qorb::CToyMesh* piece, qorb::Pnt3 p);
    void TextureDisposeOnLBUp();
    // Mode 56: the document's copied texture onto the piece under the cursor, one code-27 step;
    // false without a piece there.
    bool TextureCopyOnLBDown(CPoint point);
    // A texture dragged from the texture library dropped here: onto the piece under the cursor, or
    // onto every piece, one code-27 step.
    void TextureDragOnLBUp(CPoint point);
    // An arrow key in a texture tool: the texture moves by a pixel step in mode 22 (re-applied
    // unchanged in 21 and 23); true when the key was taken.
    bool MoveTextureOnKeyUp(unsigned nChar);
    // The piece's faces in the vertex colours the 3D view's tension display gave them.
    void ShowPrincipalTensionDirectionIn2D(qorb::CToyMesh* piece);

    // ---- whole pieces: arranging, mirroring, deforming, properties (PatViewArrange.cpp,
    // PatSheetFFD.cpp, PatPieceProperties.cpp) ----
    // Packs every piece into rows of about equal width from the top left, 10 apart; nothing without
    // pieces or when they have no height.
    void CreateMatrixLayout();
    // A mirrored copy of every selected piece beside it (the pieces further right make room), or the
    // mirror image of the picked 2D notch on its own piece; one undo step.
    void MirrorMesh();
    void MirrorNotch(qorb::CToyMesh& piece, qorb::CNotch2D notch);
    // Command 33119: the free-form deformation tool (mode 33) on or off; command 33175: the selected
    // pieces frozen, or every frozen piece released.
    void OnSheetFFD();
    void OnSheetFrozen();
    // Mode 33: the press starts the box, or picks a lattice node (an edge or the whole box with Ctrl);
    // the drag moves or turns (Alt) the lattice and bends the piece's curves inside the box; the
    // release sets the lattice up over the box, or writes the bent curves into the piece (one step).
    bool SheetFFDOnLBDown(CPoint point);
    bool SheetFFDOnMouseMove(CPoint point);
    void SheetFFDOnLBUp(CPoint point);
    void ShowSheetFFD();
    // The lengths of the bent curves and their end points, while lengths are shown during moves.
    void ShowSheetFFDLengths();
    // The point of the lattice's patch at (u, v) of the box.
    qorb::Pnt3 SheetFFDPoint(double u, double v) const;
    void ShowSymBox();
    void ShowSheetBox();
    // Command 33294: the modeless property dialog on the selected piece; command 33358: the
    // shrinkage dialog, whose answer scales the selected (or all) pieces; it cannot be undone.
    void OnPtnProperty();
    void OnPtnShrinkage();

    // ---- deleting, the piece clipboard, piece records, merging and the move tool (PatViewDelete.cpp,
    // PatViewClipboard.cpp, PatViewPieceRecords.cpp, PatViewMerge.cpp) ----
    // The Delete key: the first kind of selected item in the order laid-out copy (layout only), notch
    // picked in 3D, 2D notch, texts, several pieces, pencil line, feature line, grain arrow, 2D grain
    // line, point mark, button hole, dart or pleat, some boundary curves, the current piece; one undo
    // step. The questions are Yes/No message boxes; No changes nothing.
    void DeleteSelectMeshItems();
    // The frame's delete command: the delete, then the tool ended and both views drawn.
    void Delete2D();
    // Moves the real pieces at these indices (negative ids stay) with their refined meshes and pattern
    // records into the staging lists for code 42, in the order given, and lays the rest out once.
    // False when none was taken.
    bool TakePiecesOut(const qorb::cvector<int>& indices);
    // After pieces went: the seam dialog hidden in mode 42, the deformation display off without pieces.
    void AfterPiecesRemoved();
    // Render mode 2 (textured) becomes 3 when no piece has a texture file.
    void ApplyRenderModeRule();
    // Takes the first selected laid-out copy off the sheet; true when the delete ends with it.
    bool DeleteLaidOutCopy();
    // Copy (mode 25; pressed again it ends) and the cut no command calls; the current piece becomes
    // clipboardMesh, the selected pieces the pieces to paste.
    void Copy2D();
    void Edit2DCopy();
    void Edit2DCut();
    bool FillClipboard();
    void SelectedPieceCopies(qorb::cvector<qorb::CToyMesh>& out);
    // The paste (mode 26): the copied pieces follow the cursor (the clipboard's mean control point on
    // it) and a left click adds them before the placeholder, new ids from the last backwards, as one
    // undo step (code 41). A right click cancels a shown preview, else ends the clipboard.
    void Paste2D();
    void Edit2DPaste();
    bool PasteOnMouseMove(CPoint point);
    bool PasteOnLBDown(CPoint point);
    void PasteMesh(CPoint point);
    bool PasteOnRBDown(CPoint point);
    void ShowPastePreview();
    // The model's piece-operation records: the selected (or current, or every) piece transformed;
    // the current piece after a text change; every piece turned to its grain direction.
    void UndoRedoTransMesh();
    void UndoRedoTexts();
    void AdjustAllMeshDir();
    // Mode 53: a click on another piece appends its curves and lines to the first selected piece.
    void OnPatternMerge();
    void MergePtnOnLButtonDown(CPoint point);
    // Keeps the picked end point as the alignment source and starts mode 54.
    void OnPatternAlign2Point();
    // Toggles the move tool (mode 0).
    void OnMeshTranslate();

    // ---- the frame's questions about the shown lines (PatViewUpdate.cpp) ----
    // A piece (entries 0 to count - 2) on a shown layer has a line while lines are shown, or, with
    // featureLinesToo, more than one feature line while feature lines are shown.
    bool IsAnyLineShown(bool featureLinesToo) const;

    // ---- framework overrides and handlers ----
    void OnInitialUpdate() override;
    void ReleaseContextObjects() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

    // ==== state, in declaration order; the tools read and write it directly ====
    // Links and owned sub-objects.
    CModelView* modelView = nullptr;
    CGLView* layoutView = nullptr;  // the layout view of the same frame
    CPatEditEngine editEngine;
    CChangeSeamBoundaryDlg* seamBoundaryDlg = nullptr;
    CCloseDlg* seamChartDlg = nullptr;
    CLayoutDlg* layoutDlg = nullptr;
    CPtnPropertyDlg* ptnPropertyDlg = nullptr;

    // Modes and flags of the view as a whole.
    bool layoutMode = false;
    bool seamChartMode = false;
    bool layoutCopyShown = false;  // the last frame drew the copy the layout pane drags
    bool dialogStepRunning = false;
    bool dartInsertPreview = false;
    int dartInsertParam = 0;
    struct ButtonHolePreview {
        bool shown = false;
        int piece = -1, line = -1;
        double corners[6] = {};
        int sizes[4] = {};
    } buttonHolePreview;
    double refClientWidth = 0.0, refClientHeight = 0.0;
    bool refClientSizeSet = false;
    int toolMode = -1;
    bool shiftDown = false;
    bool spaceDown = false;
    int currentMeshId = -1;
    int keyStep = 1;
    double pointSize = 8.0;
    double lineWidth = 1.0;
    bool piecesMoved = false, piecesMovedByRight = false;
    bool rotateActive = false;
    bool showSplines = true;
    bool showCtrlPoints = true;
    bool showTexts = false;
    bool showGrid = false;
    bool showRuler = true;
    bool showFeatureLines = true;
    bool show3DGrainLines = true;
    bool showGeneratedLines = true;
    bool showFreehandLines = true;
    int renderFlag = 1;
    bool showAllBoundaryLengths = false;
    bool showBodyContour = true;
    int sel3DGrainLine[3] = {-1, -1, -1};  // piece, pick kind, arrow index
    int rulerState = 0;
    LOGFONT textFont{};
    int textHeight = 12, textAngle = 0;
    bool textBold = false;
    COpenGLText lengthText, measureTextLabel;

    std::uint32_t patColors[kPatColorCount] = {};

    // Drawing and editing state.
    double measureLineWidth = 1.0, freehandLineWidth = 1.0, grainLineWidth = 1.0, featureLineWidth = 1.0;
    bool pastePending = false;
    bool pasteContinue = false;  // mode 26 may paste further pieces
    qorb::cvector<int> selLines;
    double paperWidth = 210.0, paperHeight = 297.0;
    bool showPaperGrid = false;
    double paperOffsetX = 0.0, paperOffsetY = 0.0;
    double paperMargins[4] = {10.0, 10.0, 10.0, 10.0};
    bool showSymBox = false;
    double symBox[6] = {};
    qorb::cvector<qorb::Pnt3> symBoxPoints;
    bool showSheetBox = false;
    double sheetBox[4] = {};
    bool showCutLineLengthsWhileMoving = false;
    bool showBGImage = false;
    double bgImagePlace[3] = {};
    bool alignXShown = false, alignYShown = false;
    qorb::Pnt3 alignAnchor1, alignAnchor2;
    qorb::Pnt3 mousePoint;
    qorb::cvector<qorb::Pnt3> selCtrlPoints;
    qorb::cvector<int> selCtrlIndices;
    qorb::Pnt3 dragStartPoint;
    qorb::Pnt3 snapPoint;
    bool snapFlag = false;
    bool snapCtlPntFlag = false;
    bool snappedToLine = false;
    int snapLineIndex = -1;
    qorb::CSpline drawSpline;
    qorb::cvector<qorb::Pnt3> drawPoints;
    bool showAidLines = true;
    bool aidLinesValid = false;  // the latest move snapped onto an axis guide
    qorb::Pnt3 aidLines[2];
    bool ctrlPointsMoving = false;
    int keyMoveWindowPoint[2] = {0, 0};
    qorb::Pnt3 keyMoveOffset;
    bool keyMoveRestart = false;
    qorb::Pnt3 keyMoveBase;
    bool freehandDrawing = false;
    int freehandPiece = -1;
    qorb::Pnt3 freehandLastPoint;
    bool freehandExtended = false, freehandStarted = false;
    int freehandLastX = 0, freehandLastY = 0;
    bool exPointMoved = false;
    int selNotch = -1;
    bool notchMoving = false;
    double seamNotchDepth = 3.0;
    int seamNotchFlag = 1;  // the direction flag of a new 2D notch
    bool grainFirstPending = true;
    int grainPiece = -1;
    qorb::Pnt3 grainStart;
    bool grainLineMoved = false;
    int sel2DGrainLine = -1;
    qorb::Pnt3 grainDragPoint;
    bool grain3DMoved = false;
    double arrowGrabParam = 1.0;
    int selFeatureLine[3] = {-1, -1, -1};  // pick kind, picked index, piece
    bool featureLineMoved = false;
    qorb::cvector<int> boundLineRubberCounts;
    bool boundLineRubberReset = true;
    qorb::cvector<int> freehandHits;
    bool freehandHitsReset = true;
    qorb::cvector<int> arrowHits;
    bool arrowHitsReset = true;
    qorb::cvector<qorb::CToyMesh> pastePreview;
    qorb::cvector<qorb::CToyMesh> cutPieces;
    qorb::cvector<qorb::CToyMesh> copiedPieces;
    qorb::CToyMesh clipboardMesh;
    bool clipboardFilled = false;
    qorb::Pnt3 pasteRefPoint;
    bool rotated = false;
    qorb::Pnt3 rotateCentre, rotateCentreAtRelease;
    double rotateAngle = 0.0, rotateStartAngle = 0.0;
    bool rotInitFlag = false;
    qorb::Pnt3 translateRef, translateVector;
    bool translating = false;
    qorb::Pnt3 moveRect[2];
    bool moving = false;
    _Sel2DInfo sel2DInfo;
    qorb::cvector<int> partialLengthPicks[2];
    qorb::cvector<int> measureObjects;
    // The running measurement: its values and whether its result is shown.
    double measureValues[9] = {};
    bool measureShown = false;
    bool measurePointSet[3] = {false, false, false};
    PatMeasureState measure;
    CString measureText;
    qorb::cvector<_LineLengthInfo> lengthRecords;      // emptied by Shift
    qorb::cvector<_LineLengthInfo> splineLengthLabels;
    bool textsMoved = false;
    CString sizeLabel;
    qorb::Pnt3 sizeLabelPos;
    bool deformValueShown = false;
    bool leftDown = false, rightDown = false, dragged = false;
    int drawStep = 0;
    CPoint lastLeftDown{0, 0}, lastMove{0, 0};
    CPoint featureLineDragStart{0, 0};
    CPoint prevPoint{0, 0}, curPoint{0, 0};
    qorb::cvector<qorb::Pnt3> freeSplineTrail;
    bool rectStarted = false;
    qorb::Pnt3 rectCorner1, rectCorner2;
    qorb::Pnt3 circleCentre;
    float circleRadius = 0.0f;
    bool circleStep = false;
    int sel2DNotch = -1;
    bool notch2DMoved = false;
    int selButtonHole = -1;
    int selWrinkle = -1;
    bool sheetFrozen = false;
    bool pleatFirstPointSet = false, pleatSecondPointSet = false;
    qorb::CWrinkle wrinkle;
    qorb::cvector<qorb::cvector<qorb::Pnt3>> dartInsertOutline, dartInsertShapes;
    float segmentLength1 = 0.0f, segmentLength2 = 0.0f;
    qorb::Pnt3 segmentLengthPos[2];
    bool selRectShown = false;
    qorb::Pnt3 selRect[2];
    bool selRectStarted = false;
    qorb::Pnt3 arcPoint1, arcPoint2;
    bool arcFirstSet = false, arcSecondSet = false;
    int alignLine = -1, alignPiece = -1, alignPoint = -1;
    bool alignStepSet[2] = {false, false};  // the base points of the align tools (34, 35)
    int curvePickSpline = -1, curvePickPiece = -1, curvePickVertex = -1;
    // Snapping to the axes of a reference point (aidLinesValid says whether the preview is aligned):
    // the switch (never turned off), the model vector of one pixel along the axis and the point aligned with.
    // Items on pieces: the model point of the last label drag position.
    qorb::Pnt3 textDragPoint;
    // The text dialog's starting colour and styles.
    COLORREF textColour = RGB(255, 0, 0);
    bool textItalic = false;
    unsigned char textUnderline = 0;
    // The deformation (a fraction) under the cursor, shown while deformValueShown.
    double deformValue = 0.0;

    // Drawing tools: the ruler shown by the ruler tool, the library curve of the curve-library tool
    // (none until a curve is chosen).
    bool rulerVisible = false;
    std::unique_ptr<qorb::CSpline> alignCurveSource;

    // Button holes: the row the dialog previews, its flags and the cross at the click.
    qorb::_ButtonHole btnHolePreview;
    bool btnHolePreviewShown = false, btnHoleDlgOpen = false;
    qorb::Pnt3 btnHoleCross;
    // Darts: the side labels' switch and the line snap of the fold line.
    bool dartSideTextShown = false;
    bool lineSnapOn = true;
    // Snapping to the axes of a reference point: the switch (never turned off), whether the preview is
    // aligned, the model vector of one pixel along the axis and the point aligned with.
    bool axisSnapOn = true;
    qorb::Pnt3 axisStep;
    qorb::Pnt3 axisRefPoint;
    // The adjusted control point of a drag and whether it is set; the drag's length read-outs shown.
    qorb::Pnt3 adjustCtrlPoint;
    bool adjustCtrlPointSet = false;
    bool movingLengthsShown = false;

    // The open undo steps of an arrow-key move and of a left-button drag: each records when its key or
    // button is released, so a run of auto-repeated keys or a whole drag is one step.
    CPatEditStep keyMoveStep;
    CPatEditStep dragStep;
    CPatternRefresh patternRefresh;
    CMenuCaptionPositions menuPositions;

    // The seam chart's number labels, kept from frame to frame so their glyph lists are made once.
    qorb::cvector<qorb::C2DText> seamChartNumbers;

    // Moving and rotating pieces: the previous drag point is valid; the move or turn a drag made so
    // far (what its undo step takes back); the drag positions of a rotation and the selection centre.
    bool dragStarted = false;
    bool turnRan = false;
    qorb::Pnt3 selectionCentre;
    qorb::Pnt3 prevRotatePoint, curRotatePoint;

    // The seam tool: a junction of boundary lines picked (its lines in selLines, its control points
    // in selCtrlIndices and selCtrlPoints) and the last of those points; the first line and piece of
    // the sewn-lines tools.
    bool seamJunctionPicked = false;
    qorb::Pnt3 seamJunctionAnchor;
    // Pixels an arrow key moves a junction picked by the seam tool (other items move by keyStep).
    static constexpr int kSeamJunctionKeyStep = 2;
    int seamFirstLine = -1, seamFirstPiece = -1;
    // Texture tools: the previous point of a texture drag (the 3D view's arrow nudge sets it too) and
    // the render flag before a texture drop turned it to 2.
    qorb::Pnt3 lastTexturePoint;
    int savedRenderFlag = 1;
    // The free-form deformation of a piece's curves (mode 33): the box, the 3 x 3 lattice (entry
    // 3i + j is column i along x, row j along y), its four border curves, the picks, the control
    // points inside the box with their place in it, and the piece's curves as bent so far.
    struct SheetDeform {
        int state = -1;  // -1 no box, 0 box being dragged, 1 lattice ready
        qorb::Pnt3 boxStart, boxEnd;
        qorb::Pnt3 lattice[9];
        int pickI = -1, pickJ = -1;
        qorb::cvector<int> pointIndices;
        qorb::cvector<qorb::Pnt2> pointUV;
        qorb::cvector<qorb::CSpline> latticeSplines;
        int pickedSpline = -1;  // 0 to 3 a border curve, 4 the whole box
        qorb::cvector<qorb::CSpline> workSplines;
        qorb::cvector<qorb::CLineArray2D> workLines;
    } sheetDeform;
    // The paste preview: the move from the clipboard's reference point to the cursor, and the lines of
    // the pieces waiting to be pasted, compiled once per paste (pasteGeneration).
    qorb::Pnt3 pasteOffset;
    std::uint64_t pasteGeneration = 0;
    CDrawListCache pasteLists;
    CDrawListCache layoutLists;  // the laid-out copies on the layout sheet
    // Pencil strokes and the grain-line tool: the open steps of the stroke and of the line being
    // drawn; the piece (by id) whose items each rubber's pass counts belong to.
    CPatEditStep freehandStep;
    CPatEditStep grainStep;
    int boundLineRubberPiece = -1, freehandHitsPiece = -1, arrowHitsPiece = -1;
    // Texture drags and the 3D view's texture press: the move of the open 2D drag as the undo
    // history converts a code-29 step back to coordinates (pattern axes, over the texture length),
    // and the point of the piece's pattern under the last 3D press with whether it was found.
    qorb::Pnt3 textureDragShift;
    qorb::Pnt3 textureAnchor;
    bool textureAnchorSet = false;

private:
    // Handler parts (PatViewInput.cpp).
    void ActivateAsPane();
    void RedrawLayoutView();
    void RedrawModelView();
    void ShowCursor(unsigned id);
    // The arrow-key release with something selected for keyboard moves: its one undo step.
    void RecordKeyMove();
    bool HasKeyMoveSelection() const;
    // The model point under a window point, on the pattern plane (z 0).
    qorb::Pnt3 ModelPoint(CPoint point);
    // The ids of the pieces a move of pieces concerns (OnRButtonUp).
    qorb::cvector<int> MovedPieceIds() const;
    // The bar whose first pane shows the prompts: the one the frame gave, the frame's own, else the
    // main window's; none without a frame.
    CStatusBar* PromptBar() const;

    DECLARE_MESSAGE_MAP()
};

// The background grid's major line interval, in grid steps, for a visible width in millimetres.
int PatGridSpacing(double w);
