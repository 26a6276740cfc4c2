#pragma once
// The layout pane: the design's pattern pieces where their records place them, with a ruler along
// the right edge and an optional background grid. The user picks pieces here (a picked piece lights
// up on the model), fits them into the window and zooms or moves them all. Each piece's outline is
// kept in a display list that is made again only when that piece changed.
#include "core/pattern/CPattern.h"
#include "render/GLView.h"
#include "render/OpenGLText.h"

#include <cstdint>
#include <vector>

class CWyDoc;
class CWyFrame;
class CPatView;
class CModelView;
namespace qorb {
class ZModel;
}

class CLayoutView : public CGLView {
    DECLARE_DYNCREATE(CLayoutView)
public:
    static constexpr double kMinZoomSize = 5.0;
    static constexpr double kFitLimit = 1000000.0;  // outline points beyond it do not count in a fit
    static constexpr UINT kAutoSaveTimer = 10;
    static constexpr UINT kZoomCursor = 112, kMoveCursor = 320;

    CLayoutView();
    ~CLayoutView() override;

    // The document: the frame's own (or the one given to the view); null while the system manager's
    // document-destroyed flag is set.
    CWyDoc* GetDoc() const;
    qorb::ZModel* GetModel() const;

    // ---- drawing and navigation ----
    // The frame Render asks for, drawn when the loop is idle.
    void DrawFrame() override;
    void ZoomAll() override;
    void SetCurCursor() override;
    void BuildScene() override;
    void DrawRuler();
    void DrawBackgroundGrid();
    void ZoomByDrag(int x, int y);
    void MoveAllByDrag(int x, int y);
    // Every piece selected, then drawn.
    void SelectAllPattern();
    // The label interval of the ruler and grid for a visible width of W millimetres.
    static int RulerLabelInterval(double W);
    // The colour the view clears to: the pattern view's background ("PatViewColor", "Background").
    static COLORREF BackgroundColor();
    // Display lists made so far (each made again only when its piece changed).
    std::uint64_t GetOutlineBuilds() const { return m_nOutlineBuilds; }
    // What a piece's drawing (CPattern::DisplayPattern) shows, hashed: its selection, its segments
    // and where its texts and marks stand. A list made from the drawing holds while this is the same.
    static std::uint64_t Signature(const qorb::CPattern& pattern);

    // ---- commands (LayoutViewCommands.cpp) ----
    // 32961 and the double click: the selected pieces not yet in the 2D view go there for editing.
    void OnToPattern();
    void OnUpdateToPattern(CCmdUI* pCmdUI);
    // 32964: the open seam chart or layout ended, the seam chart made anew.
    void OnSeamchart();
    void OnUpdateSeamchart(CCmdUI* pCmdUI);
    // 32974: the layout calculation on the sheet (900 mm the first time), the 3D pane folded away.
    void OnLayout();
    void OnUpdateLayout(CCmdUI* pCmdUI);

    // ---- framework overrides and handlers ----
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // The base view's move shows the cursor in this view's own form (panes 2 to 4): in the base's
    // form, x, y and z in panes 1 to 3, the x stayed in the material pane when another pane wrote.
    void ShowStatusCoordinateInfo(const CPoint& point) override { ShowStatusCoordinates(ModelPoint(point)); }
    using CGLView::ShowStatusCoordinateInfo;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void ReleaseContextObjects() override;

    // ---- state (the frame's commands set some of it directly) ----
    CPatView* m_pPatView = nullptr;
    CModelView* m_pModelView = nullptr;
    CWyFrame* m_pFrame = nullptr;
    int m_nNavigationMode = -1;  // -1 none, 2 move, 3 zoom
    bool m_bShowBackgroundGrid = false;
    bool m_bShowRuler = true;
    bool m_bLButtonDown = false;
    bool m_bRButtonDown = false;
    bool m_bShift = false;
    bool m_bDragging = false;
    qorb::Pnt3 m_LastDragPt{0, 0, 0};
    qorb::Pnt3 m_DragDelta{0, 0, 0};
    bool m_bPreviewShown = false;
    bool m_bPreviewDragged = false;
    qorb::CPattern m_Preview;
    int m_nPreviewSource = -1;
    qorb::Pnt3 m_PrevPreviewPt{0, 0, 0};
    qorb::Pnt3 m_CurPreviewPt{0, 0, 0};
    COpenGLText m_RulerLabel;

private:
    // The model point under a window point, on z = 0, with the matrices the last drawing left.
    qorb::Pnt3 ModelPoint(CPoint point);
    // The corners of the window in model coordinates (top left, bottom right).
    void VisibleCorners(qorb::Pnt3& P0, qorb::Pnt3& P1);
    void ShowStatusCoordinates(const qorb::Pnt3& p);
    // The selected pieces' model pieces become the model's selection; true when any was found.
    bool SelectModelPieces(qorb::ZModel& model);
    void DrawPatterns(qorb::ZModel& model);
    void ReleaseOutlines();
    bool AltDown() const;
    // The 2D view shows the layout or the seam chart.
    bool IsPatViewBlocked() const;

    // One display list per piece, with what it was made from: made again when any of it differs.
    struct Outline {
        unsigned list = 0;
        const qorb::CPattern* source = nullptr;
        std::uint64_t signature = 0;
        qorb::Pnt3 offset{0, 0, 0};  // moved since the list was made
        // The count label during the layout, drawn at the origin: made again when the count changes.
        unsigned label = 0;
        int labelCount = 0;
    };
    std::vector<Outline> m_Outlines;
    std::uint64_t m_nOutlineBuilds = 0;
    DECLARE_MESSAGE_MAP()
};
