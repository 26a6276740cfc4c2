#pragma once
// The 2D pattern view: the OpenGL pane of a design window that shows the flattened pieces of its
// document's design and edits them. Every tool is one value of toolMode (-1 default selection), and
// the mouse and key handlers route each event to the step of the running tool (PatViewInput.cpp).
// Its undo steps go into the one history of the 3D view's engine, each through one CPatEditStep.
// It works on its own frame's document, so two design windows edit two designs.
#include <cstdint>
#include <memory>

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
    // Mode 24 with a design that has a real piece (its last entry is the empty work slot). Not the
    // base view's cut query, which stays false for this view.
    bool IsCanCut();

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
    // call records the first client size.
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
    // Zooms so that the model height h (in millimetres of the design) fills the window's height.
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
    void Render() override;
    // The pieces, their lines and the curve being drawn.
    void ShowAllMeshData();
    void ShowMesh(qorb::CToyMesh* piece, bool wireframe);
    void ShowSpline(qorb::CToyMesh* piece, bool selected, bool drawCtrlPoints, int index);
    void ShowBackGoundGrid();
    void ShowPaperGrid();
    void ShowBGImage();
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

    // ---- snapping aids (PatViewSnapAids.cpp) ----
    // The dashed guide of the axis alignment: from the axis reference point both ways along the axis
    // step, 108 dashes of 9 steps with gaps of 3, black and one pixel wide; colour and width stay.
    void ShowAidedLine();

    // ---- grain lines (PatGrainLines.cpp) ----
    // Grabs an arrow of the current piece (left button) and lets it go (right button).
    bool Adjust3DGLnOnLBDown(CPoint point);
    bool Adjust3DGLnOnRBDown(CPoint point);
    // The arrows from the 3D model on every visible piece (the argument is not used).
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

    // ---- framework overrides and handlers ----
    void OnInitialUpdate() override;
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
    bool aidLinesValid = true;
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
    bool seamNotchFlag = true;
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

    // Snapping to the axes of a reference point: the switch (never turned off), whether the preview is
    // aligned, the model vector of one pixel along the axis and the point aligned with.
    bool axisSnapOn = true;
    bool axisSnapped = false;
    qorb::Pnt3 axisStep;
    qorb::Pnt3 axisRefPoint;

    // The open undo steps of an arrow-key move and of a left-button drag: each records when its key or
    // button is released, so a run of auto-repeated keys or a whole drag is one step.
    CPatEditStep keyMoveStep;
    CPatEditStep dragStep;
    CPatternRefresh patternRefresh;
    CMenuCaptionPositions menuPositions;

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
