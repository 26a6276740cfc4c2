#pragma once
// The base of every OpenGL view (3D model, 2D pattern, layout): its context, an orthographic camera
// given by a view size and a pan offset, a scene node that carries the model's rotation, the lights,
// a text agent, the picking buffer and the mouse navigation (ALT with left: rotate, right: pan,
// middle or left and right: zoom). The derived views fill the virtual operations.
#include <cstdint>

#include "platform/ui/Frame.h"
#include "qorb/Scene.h"
#include "qorb/cvector.h"
#include "render/Cgl.h"
#include "render/LightSource.h"
#include "render/TextAgent.h"

class CBaseOperation;
class CStatusBar;

class CGLView : public CView {
    DECLARE_DYNCREATE(CGLView)
public:
    static constexpr int kSelectBufferSize = 20000;
    // The name every picking pass starts with: objects drawn without their own name report it.
    static constexpr int kDefaultPickName = 30000;
    static constexpr double kMinViewSize = 50;
    static constexpr double kMaxViewSize = 4500;

    CGLView();
    ~CGLView() override;

    // ---- operations for the derived views ----
    virtual void ShowStatusCoordinateInfo(const qorb::Pnt3& p);
    virtual void ShowStatusCoordinateInfo(const CPoint& point);
    virtual void BuildScene() {}
    virtual void SetModelView();
    virtual void SetViewDir();
    virtual void SetProjection();
    virtual void SetProjection(int x, int y, double size);
    double FarPlane() const;
    virtual void ZoomAll() {}
    virtual void Translate(const qorb::Pnt3& v);
    virtual void Rotate(double, double, double) {}
    virtual void FileNew() {}
    virtual void FileOpen() {}
    virtual bool FileSave() { return false; }
    virtual void FileSaveAs() {}
    virtual bool IsFileOpen() { return m_bFileOpen; }
    virtual void UnDo() {}
    virtual void ReDo() {}
    virtual bool IsCanUnDo() { return false; }
    virtual bool IsCanReDo() { return false; }
    virtual bool IsCanCopy() { return false; }
    virtual bool IsCanCut() { return false; }
    virtual bool IsCanPaste() { return false; }
    virtual void SetCurCursor();
    // The view is to show a change: its next frame, drawn once when the event loop is idle, shows
    // it (however many changes ask for it before then).
    void Render();
    // The asked-for frame drawn now (what a frame sets is read at once); false when none was.
    bool DrawPendingFrame() { return m_gl.DrawPendingFrame(); }
    // A frame drawn now, asked for or not (benchmarks time one).
    void DrawFrameNow();

    bool IsActive() const { return m_bActive; }
    int& GetRotateAxis() { return m_nRotateAxis; }
    int GetMouseOp() const { return m_nMouseOp; }
    int GetRenderMode() const { return m_nRenderMode; }
    void SetShowDrawingLines() { m_bShowDrawingLines = true; }
    void SetHideDrawingLines() { m_bShowDrawingLines = false; }
    bool IsShowDrawingLines() const { return m_bShowDrawingLines; }
    // View size += delta, kept within [50, 4500].
    void Zoom(double delta);
    // Multiplies the current matrix by the navigation node's global matrix.
    void RotAxis();
    void DetectMouseOp(UINT nFlags);
    // The lights of the list into OpenGL, at most GetMaxLights of them; the lights past the list's end
    // are switched off.
    void SetLight();
    // GL_MAX_LIGHTS of the view's context (8 before there is one).
    int GetMaxLights();
    void SetIdentityView();
    void SetPerspectiveView();

    // ---- picking ----
    void BeginPicking(const CPoint& point, double size);
    // The side of the square a pick of size looks at: 5 pixels while the fixed-pick flag is set.
    double PickRegionSize(double size) const { return m_bFixedPick ? 5.0 : size; }
    void SetFixedPick(bool on) { m_bFixedPick = on; }
    // The nearest name; -1 for no hit; -2 when two or more hits all lie at the same depth.
    int EndPicking();
    int EndPicking_Plane();
    bool EndPicking(qorb::cvector<int>& names);
    // All names from near to far.
    bool EndPickingOnView(qorb::cvector<int>& names, bool& allSameDepth);
    void EndPicking(int& nearest, int& farthest);

    // ---- drawing and screen helpers ----
    void ShowGrid();
    void DrawArrow(double x, double y, double z, int direction, double size);
    void DrawArc(double radius, double angle);
    void DrawRectAroundPoint(CPoint point, qorb::Pnt3 centre, double size, unsigned long color);
    void billboardCheatSphericalBegin();
    void billboardEnd();
    bool GetHorizontalPtOrVerticalPt(CPoint start, CPoint end, double tolerance, CPoint& result);
    void ConvertVecToPoint(qorb::cvector<qorb::Pnt3>& points, qorb::cvector<CPoint>& result);
    void MouseClick(unsigned menuId, CPoint pos);

    // ---- state the derived views and the frames set or read ----
    Cgl& GetGL() { return m_gl; }
    void SetDocInterface(CBaseOperation* doc) { m_pDocInterface = doc; }
    void SetStatusBar(CStatusBar* bar) { m_pStatusBar = bar; }
    qorb::cvector<_LightSource>& GetLights() { return m_Lights; }
    double GetViewSize() const { return m_dViewSize; }
    void SetViewSize(double s) { m_dViewSize = s; }
    double GetTilt() const { return m_dTilt; }
    qorb::C3DNode& GetNavigationNode() { return m_Node; }
    const qorb::Pnt3& GetViewDirection() const { return m_ViewDir; }
    const qorb::Pnt3& GetViewUp() const { return m_ViewUp; }
    const qorb::Pnt3& GetGrabbedPoint() const { return m_GrabbedPt; }
    CPoint GetLastPoint() const { return m_LastPt; }
    CTextAgent& GetTextAgent() { return m_TextAgent; }

    // ---- framework overrides and message handlers ----
    void OnInitialUpdate() override;
    // The document changed: the view's next frame shows it.
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnDraw(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    void OnMButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;

protected:
    // Releases the capture once no button is held.
    void ReleaseCaptureWhenUp();
    // The world point under a window point at the depth the navigation grabs at.
    qorb::Pnt3 GrabPoint(CPoint point);
    // Sets one of this library's navigation cursors.
    void SetNavigationCursor(unsigned id);
    // The cursor of a running mouse operation (0 rotate, 1 move, 2 zoom); a view with cursors of its
    // own shows those.
    virtual void ShowNavigationCursor(int op);
    int EndPass();
    // The frame itself, in its own scene bracket: by default the window cleared to black.
    virtual void DrawFrame();
    // The context's start state (projection, lights, depth test, materials), then BuildScene.
    void SetUpContext();

    Cgl m_gl;
    CBaseOperation* m_pDocInterface = nullptr;
    CStatusBar* m_pStatusBar = nullptr;
    BYTE m_GridColor[3] = {128, 128, 128};
    qorb::cvector<_LightSource> m_Lights;
    int m_nMaxLights = 0;  // GL_MAX_LIGHTS, asked once
    double m_dViewSize = 0;
    double m_dPanX = 0;
    double m_dPanY = 0;
    qorb::Pnt3 m_ViewDir{0, 0, 0};
    qorb::Pnt3 m_ViewUp{0, 0, 0};
    bool m_bActive = false;
    int m_nRotateAxis = 4;
    qorb::C3DNode m_Node;
    double m_dTilt = 0;
    CTextAgent m_TextAgent;
    std::uint32_t m_SelectBuffer[kSelectBufferSize] = {};
    bool m_bShowDrawingLines = true;
    bool m_bFixedPick = false;  // every pick looks at 5 by 5 pixels, whatever size it asks
    bool m_bFileOpen = false;
    CPoint m_LastPt{0, 0};
    qorb::Pnt3 m_GrabbedPt{0, 0, 0};
    bool m_bLButtonDown = false;
    bool m_bMButtonDown = false;
    bool m_bRButtonDown = false;
    int m_nRenderMode = 0;
    int m_nSecondMode = 0;
    int m_nMouseOp = -1;
    qorb::Pnt3 m_ModelCentre{0, 0, 0};
    int m_nHits = 0;  // of the pass just ended
};

// Reorders names (with their depths) from near to far exactly as an exchange sort that swaps every
// later strictly nearer entry into each position in turn would, ties included, in O(n log n) for
// any realistic input.
void SortPickNamesByDepth(qorb::cvector<int>& names, qorb::cvector<std::uint32_t>& depths);
