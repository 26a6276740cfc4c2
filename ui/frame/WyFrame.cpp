/*
 * Builds and runs the design window: one document shown in a 3D pane, a 2D pane and a layout pane,
 * with four toolbars that are docked in the main frame rather than in this window. Creation comes
 * in two steps. OnCreate makes and docks the bars, then OnCreateClient nests the splitters, fills
 * the panes and lets BindViews hand the view pointers to the document and the layout view. From
 * then on activation and deactivation switch the bars, status panes and 3D dialogs, and activation
 * also moves the current document. Commands go to the active pane first and reach the message map
 * here only when nothing before it answered, so these handlers are the fallback. The destructor
 * undoes the links that outlive the window: the document's pointers and the main frame's hold on
 * the bars.
 */
#include "ui/frame/WyFrame.h"

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/CurrentDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/frame/SplitFrames.h"
#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/MenuCaptionPositions.h"
#include "ui/view3d/ModelView.h"

#include <functional>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// Presses on a tool button's menu arrow, told by the style's own rectangle of the arrow.
class DropDownArrow : public QObject {
public:
    // Takes no ownership of the button. The callback runs synchronously inside the mouse event.
    DropDownArrow(QToolButton* button, std::function<void()> open) : m_button(button), m_open(std::move(open)) {}
    // Returning false leaves the event to the button, so a press on its face still works as an
    // ordinary click. Returning true swallows the press, and the button never opens the menu
    // attached to it.
    bool eventFilter(QObject* obj, QEvent* e) override {
        // The second press of a quick pair arrives as a double click, not as a press. Without that
        // type here it would slip past the filter and open the empty menu.
        if (obj != m_button || (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick))
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // The option is put together by hand because initFrom fills in only the general widget
        // state. The style needs the popup feature and the menu subcontrol to set aside an arrow
        // area; without them the rectangle asked for below would not describe the arrow.
        QStyleOptionToolButton option;
        option.initFrom(m_button);
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        const QRect arrow =
            m_button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, m_button);
        // A filter sees events before the widget does, disabled or not, so the enabled state has
        // to be tested here. The position is relative to the button, as is the rectangle from the
        // style.
        if (m->button() != Qt::LeftButton || !arrow.contains(m->position().toPoint()) || !m_button->isEnabled())
            return false;
        e->accept();
        m_open();
        return true;
    }

private:
    // Not owned. It is used only while an event of this same button is being delivered, when the
    // button is sure to exist.
    QToolButton* m_button;
    std::function<void()> m_open;
};

} // namespace


// The frame is created from its runtime class, which is why the constructor takes no arguments. In
// the map below some ids have only an update entry: for these the frame decides how the item
// looks, but does not run the command. Some handlers serve several ids, as OnShowMeasureTool does
// for 32849 and 33042, so a change to one of them shows in each of its menu items and buttons.
IMPLEMENT_DYNCREATE(CWyFrame, CBarChildFrame)

BEGIN_MESSAGE_MAP(CWyFrame, CBarChildFrame)
    // file and edit (WyFrameFileCommands.cpp)
    ON_COMMAND(57600, OnFileNew)
    ON_COMMAND(32770, OnProjFileOpen)
    ON_COMMAND(32877, OnFileImport)
    ON_UPDATE_COMMAND_UI(32877, OnUpdateFileImport)
    ON_COMMAND(33084, OnPaperSettingUP)
    ON_UPDATE_COMMAND_UI(33084, OnUpdateFileImport)
    ON_COMMAND(32878, OnFileExport)
    ON_UPDATE_COMMAND_UI(32878, OnUpdateFileExport)
    ON_COMMAND(32771, OnPatternSave)
    ON_UPDATE_COMMAND_UI(32771, OnUpdatePatternSave)
    ON_COMMAND(32772, OnPatternSaveas)
    ON_UPDATE_COMMAND_UI(32772, OnUpdatePatternSave)
    ON_UPDATE_COMMAND_UI(57603, OnUpdatePatternSave)  // the framework's save: the document's, as 32771
    ON_COMMAND(33081, OnSnapShotSave)
    ON_COMMAND(33039, OnFileInformation)
    ON_UPDATE_COMMAND_UI(33039, OnUpdateFileInformation)
    ON_COMMAND(33122, OnSetBGImage)
    ON_UPDATE_COMMAND_UI(33122, OnUpdateFileBgimage)
    ON_COMMAND(33124, OnShowhideBgimage)
    ON_UPDATE_COMMAND_UI(33124, OnUpdateShowhideBgimage)
    ON_COMMAND(32836, OnPrintSel)
    ON_UPDATE_COMMAND_UI(32836, OnUpdatePrintSel)
    ON_COMMAND(33074, OnPrintAll)
    ON_UPDATE_COMMAND_UI(33074, OnUpdatePrintAll)
    ON_COMMAND(33144, OnPlotter)
    ON_UPDATE_COMMAND_UI(33144, OnUpdatePlotter)
    ON_COMMAND(57643, OnEditUndo)
    ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
    ON_COMMAND(57644, OnEditRedo)
    ON_UPDATE_COMMAND_UI(57644, OnUpdateEditRedo)
    ON_COMMAND(32982, OnEditDeleteall)
    ON_UPDATE_COMMAND_UI(32982, OnUpdateEditDeleteall)
    ON_COMMAND(32981, OnEditSelectall)
    ON_UPDATE_COMMAND_UI(32981, OnUpdateEditSelectall)
    ON_COMMAND(32978, OnEditDelete)
    ON_UPDATE_COMMAND_UI(32978, OnUpdateEditDelete)
    ON_COMMAND(32997, OnEditMirror)
    ON_UPDATE_COMMAND_UI(32997, OnUpdateEditMirror)
    ON_COMMAND(32829, OnManual)
    ON_COMMAND(33254, OnConnectServer)
    ON_UPDATE_COMMAND_UI(33254, OnUpdateConnectServer)
    // view and display (WyFrameViewCommands.cpp)
    ON_COMMAND(32831, OnZoomall)
    ON_UPDATE_COMMAND_UI(32831, OnUpdateZoomall)
    ON_COMMAND(32800, OnRendermodeWireframe)
    ON_UPDATE_COMMAND_UI(32800, OnUpdateRendermodeWireframe)
    ON_COMMAND(32802, OnRendermodeSolid)
    ON_UPDATE_COMMAND_UI(32802, OnUpdateRendermodeSolid)
    ON_COMMAND(32803, OnRendermodeTexture)
    ON_UPDATE_COMMAND_UI(32803, OnUpdateRendermodeTexture)
    ON_COMMAND(33319, OnRendermodeTransparent)
    ON_UPDATE_COMMAND_UI(33319, OnUpdateRendermodeTransparent)
    ON_UPDATE_COMMAND_UI(32833, OnUpdateRendermodel)
    ON_COMMAND(32867, OnShowBackgroundGrid)
    ON_UPDATE_COMMAND_UI(32867, OnUpdateShowBackgroundGrid)
    ON_COMMAND(33257, OnShowRuler)
    ON_UPDATE_COMMAND_UI(33257, OnUpdateShowRuler)
    ON_COMMAND(33095, OnShowCutlineLengthWhileMoving)
    ON_UPDATE_COMMAND_UI(33095, OnUpdateShowCutlineLengthWhileMoving)
    ON_COMMAND(32789, OnDisplayDeform)
    ON_UPDATE_COMMAND_UI(32789, OnUpdateDeform)
    ON_UPDATE_COMMAND_UI(32788, OnUpdateViewFrontView)
    ON_UPDATE_COMMAND_UI(32819, OnUpdateViewFrontView)
    ON_UPDATE_COMMAND_UI(32820, OnUpdateViewFrontView)
    ON_UPDATE_COMMAND_UI(32821, OnUpdateViewFrontView)
    ON_UPDATE_COMMAND_UI(32824, OnUpdateViewFrontView)
    ON_UPDATE_COMMAND_UI(32825, OnUpdateViewFrontView)
    ON_UPDATE_COMMAND_UI(32872, OnUpdateViewPerspectiveView)
    ON_UPDATE_COMMAND_UI(33136, OnUpdateHideWholeObject)
    ON_UPDATE_COMMAND_UI(33005, OnUpdateHidePartialObject)
    ON_UPDATE_COMMAND_UI(33007, OnUpdateShowWholeObject)
    ON_UPDATE_COMMAND_UI(32796, OnUpdateShowCentralPlane)
    ON_UPDATE_COMMAND_UI(32797, OnUpdateShowBoundaryLine)
    ON_UPDATE_COMMAND_UI(32793, OnUpdateShowCtrlPoints3d)
    ON_UPDATE_COMMAND_UI(32794, OnUpdateShowAllclines)
    ON_UPDATE_COMMAND_UI(32837, OnUpdateShowGrainline)
    ON_UPDATE_COMMAND_UI(32839, OnUpdateShowNotch)
    ON_UPDATE_COMMAND_UI(32862, OnUpdateShowfreehandline)
    ON_UPDATE_COMMAND_UI(33085, OnUpdateShowModelTexture)
    ON_COMMAND(32852, OnViewMaintoolbar)
    ON_UPDATE_COMMAND_UI(32852, OnUpdateViewMaintoolbar)
    ON_COMMAND(32849, OnShowMeasureTool)
    ON_UPDATE_COMMAND_UI(32849, OnUpdateViewMeasurementtoolbar)
    ON_COMMAND(33042, OnShowMeasureTool)
    ON_UPDATE_COMMAND_UI(33042, OnUpdateShowMeasureTool)
    ON_COMMAND(32851, OnViewMainToolbar)
    ON_UPDATE_COMMAND_UI(32851, OnUpdateViewMainToolbar)
    ON_COMMAND(32850, OnView3dtoolbar)
    ON_UPDATE_COMMAND_UI(32850, OnUpdateView3dtoolbar)
    ON_COMMAND(32899, OnView2dtoolbar)
    ON_UPDATE_COMMAND_UI(32899, OnUpdateView2dtoolbar)
    ON_COMMAND(33083, OnViewPTNtoolbar)
    ON_UPDATE_COMMAND_UI(33083, OnUpdateViewPTNtoolbar)
    ON_COMMAND(33076, OnViewLayoutToolbar)
    ON_UPDATE_COMMAND_UI(33076, OnUpdateViewLayoutToolbar)
    ON_COMMAND(32848, OnViewTexturetoolbar)
    ON_UPDATE_COMMAND_UI(32848, OnUpdateViewTexturetoolbar)
    ON_COMMAND(33067, OnEditTexture)
    ON_UPDATE_COMMAND_UI(33067, OnUpdateEditTexture)
    ON_COMMAND(32869, OnMeasureLineLength)
    ON_UPDATE_COMMAND_UI(32869, OnUpdateMeasureLineLength)
    ON_COMMAND(32860, OnMeasurePatialLength)
    ON_UPDATE_COMMAND_UI(32860, OnUpdateMeasurePartialLength)
    ON_COMMAND(32873, OnMeasureArea)
    ON_UPDATE_COMMAND_UI(32873, OnUpdateMeasureArea)
    ON_COMMAND(32893, OnMeasureRuler)
    ON_UPDATE_COMMAND_UI(32893, OnUpdateMeasureRuler)
    ON_COMMAND(32844, OnRotate)
    ON_UPDATE_COMMAND_UI(32844, OnUpdateRotate)
    ON_COMMAND(32845, OnMoveall)
    ON_UPDATE_COMMAND_UI(32845, OnUpdateMoveall)
    ON_COMMAND(32846, OnZoom)
    ON_UPDATE_COMMAND_UI(32846, OnUpdateZoom)
    ON_COMMAND(32774, OnDrawLineSegment)
    ON_UPDATE_COMMAND_UI(32774, OnUpdateDrawLineSegment)
    ON_COMMAND(32769, OnDrawCurve)
    ON_UPDATE_COMMAND_UI(32769, OnUpdateDrawCurve)
    ON_COMMAND(32779, OnFreehandDraw)
    ON_UPDATE_COMMAND_UI(32779, OnUpdateFreehandDraw)
    ON_COMMAND(32782, OnPoint)
    ON_UPDATE_COMMAND_UI(32782, OnUpdatePoint)
    ON_COMMAND(32815, OnDrawGLine)
    ON_UPDATE_COMMAND_UI(32815, OnUpdateDrawGLine)
    ON_COMMAND(33006, OnDrawCentralline)
    ON_UPDATE_COMMAND_UI(33006, OnUpdateDrawCentralLine)
    ON_COMMAND(32780, OnInsertCpt)
    ON_UPDATE_COMMAND_UI(32780, OnUpdateInsertCpt)
    ON_COMMAND(32777, OnDeleteCpt)
    ON_UPDATE_COMMAND_UI(32777, OnUpdateDeleteCpt)
    ON_COMMAND(32778, OnBreakCurve)
    ON_UPDATE_COMMAND_UI(32778, OnUpdateBreakCurve)
    ON_COMMAND(32781, OnConverToCurve)
    ON_UPDATE_COMMAND_UI(32781, OnUpdateConverToCurve)
    ON_UPDATE_COMMAND_UI(32896, OnUpdateTool3dMovecuttingline)
    ON_UPDATE_COMMAND_UI(33078, OnUpdateAutoLinkCpt)
    ON_COMMAND(33179, OnConverttofreeline)
    ON_UPDATE_COMMAND_UI(33179, OnUpdateConverttofreeline)
    ON_COMMAND(32874, OnDrawNotch)
    ON_UPDATE_COMMAND_UI(32874, OnUpdateDrawNotch)
    ON_UPDATE_COMMAND_UI(33115, OnUpdateInloopPattern)
    ON_UPDATE_COMMAND_UI(33185, OnUpdateInloopPattern_CL)
    ON_NOTIFY(TBN_DROPDOWN, 146, OnToolbarDropDown)
    ON_COMMAND(33047, OnSettingObjectsize)
    ON_UPDATE_COMMAND_UI(33047, OnUpdateSettingObjectsize)
    ON_COMMAND(33134, OnSetAutoSave)
    ON_COMMAND(32805, OnSetUnit)
    ON_UPDATE_COMMAND_UI(32805, OnUpdateSetUnit)
    ON_COMMAND(32806, OnSetGridsize)
    ON_UPDATE_COMMAND_UI(32806, OnUpdateSetGridsize)
    ON_COMMAND(32955, OnColorBackground)
    ON_COMMAND(32956, OnColorModelcolor)
    ON_UPDATE_COMMAND_UI(32956, OnUpdateColorModelcolor)
    ON_COMMAND(32823, OnTexDlg)
    ON_UPDATE_COMMAND_UI(32823, OnUpdateTexDlg)
    ON_COMMAND(33298, OnTextureCopy)
    ON_UPDATE_COMMAND_UI(33298, OnUpdateTextureCopy)
    ON_COMMAND(32895, OnTexturePaste)
    ON_UPDATE_COMMAND_UI(32895, OnUpdateTexturePaste)
    ON_COMMAND(32964, OnSeamchart)
    ON_UPDATE_COMMAND_UI(32964, OnUpdateSeamchart)
    ON_COMMAND(33098, OnSeamRelationchart)
    ON_UPDATE_COMMAND_UI(33098, OnUpdateSeamchart)
    ON_COMMAND(32968, OnTolayoutView)
    ON_UPDATE_COMMAND_UI(32968, OnUpdateTolayoutView)
    ON_COMMAND(32961, OnToPattern)
    ON_UPDATE_COMMAND_UI(32961, OnUpdateToPattern)
    ON_COMMAND(32974, OnLayout)
    ON_UPDATE_COMMAND_UI(32974, OnUpdateLayout)
    ON_COMMAND(33013, OnEditNewpattern)
    ON_UPDATE_COMMAND_UI(33013, OnUpdateEditNewpattern)
    // the 2D view's commands (WyFramePatCommands.cpp)
    ON_COMMAND(33113, OnSavePatternTemplate)
    ON_UPDATE_COMMAND_UI(33113, OnUpdateSavePatternTemplate)
    ON_COMMAND(33102, OnImportPatternTemplate)
    ON_UPDATE_COMMAND_UI(33102, OnUpdateSavePatternTemplate)
    ON_COMMAND(33378, OnShowBodyContour)
    ON_UPDATE_COMMAND_UI(33378, OnUpdateBodyContour)
    ON_COMMAND(33206, OnShowLengthOfAllBoundary)
    ON_UPDATE_COMMAND_UI(33206, OnUpdateShowLengthOfAllBoundary)
    ON_COMMAND(33064, OnShowPatMesh)
    ON_UPDATE_COMMAND_UI(33064, OnUpdateShowPatMesh)
    ON_COMMAND(33092, OnChangeSheetSize)
    ON_UPDATE_COMMAND_UI(33092, OnUpdateChangeSheetSize)
    ON_COMMAND(33107, OnChangeSheetSize)
    ON_UPDATE_COMMAND_UI(32787, OnUpdateInputText)
    ON_COMMAND(33061, OnTool2dDrawcircle)
    ON_UPDATE_COMMAND_UI(33061, OnUpdateTool2dDrawcircle)
    ON_COMMAND(33059, OnTool2dDrawrectangle)
    ON_UPDATE_COMMAND_UI(33059, OnUpdateTool2dDrawrectangle)
    ON_COMMAND(33364, OnTool2dDrawArc)
    ON_UPDATE_COMMAND_UI(33364, OnUpdateTool2dDrawArc)
    ON_COMMAND(33365, OnTool2dDrawFlounce)
    ON_UPDATE_COMMAND_UI(33365, OnUpdateTool2dDrawFlounce)
    ON_UPDATE_COMMAND_UI(32898, OnUpdateTool2dDrawgrainline)
    ON_COMMAND(32859, OnMeasureAngle3Pt)
    ON_UPDATE_COMMAND_UI(32859, OnUpdateMeasureAngle3Pt)
    ON_COMMAND(32883, OnRotateX)
    ON_UPDATE_COMMAND_UI(32883, OnUpdateRotateX)
    ON_COMMAND(32884, OnRotateY)
    ON_UPDATE_COMMAND_UI(32884, OnUpdateRotateY)
    ON_COMMAND(33387, OnCreateDartFoldLine)
    ON_UPDATE_COMMAND_UI(33387, OnUpdateAdjustDart)
    ON_COMMAND(33391, OnCreateDartOnLine)
    ON_UPDATE_COMMAND_UI(33391, OnUpdateAdjustDart)
    ON_COMMAND(33393, OnInsertDartAndWrinkle)
    ON_UPDATE_COMMAND_UI(33393, OnUpdateAdjustDart)
    ON_COMMAND(33396, OnAdjustDart)
    ON_UPDATE_COMMAND_UI(33396, OnUpdateAdjustDart)
    ON_COMMAND(32826, OnTexZoom)
    ON_UPDATE_COMMAND_UI(32826, OnUpdateTexZoom)
    ON_COMMAND(32827, OnTexMove)
    ON_UPDATE_COMMAND_UI(32827, OnUpdateTexMove)
    ON_COMMAND(32828, OnTexRotate)
    ON_UPDATE_COMMAND_UI(32828, OnUpdateTexRotate)
    ON_COMMAND(57634, OnEditCopy)
    ON_UPDATE_COMMAND_UI(57634, OnUpdateEditCopy)
    ON_COMMAND(57637, OnEditPaste)
    ON_UPDATE_COMMAND_UI(57637, OnUpdateEditPaste)
    ON_COMMAND(33384, OnConvertToGatherLine)
    ON_UPDATE_COMMAND_UI(33384, OnUpdateConvertToGatherLine)
    ON_COMMAND(32911, OnCreateSeamMargin)
    ON_UPDATE_COMMAND_UI(32911, OnUpdateCreateSeamMargin)
    ON_COMMAND(32958, OnSetSeam)
    ON_UPDATE_COMMAND_UI(32958, OnUpdateDeleteSeam)
    ON_COMMAND(32959, OnDeleteSeam)
    ON_UPDATE_COMMAND_UI(32959, OnUpdateDeleteSeam)
    ON_COMMAND(33200, OnAlignSeamLine)
    ON_UPDATE_COMMAND_UI(33200, OnUpdateAlignSeamLine)
    ON_COMMAND(33263, OnPatternMerge)
    ON_UPDATE_COMMAND_UI(33263, OnUpdatePatternMerge)
    ON_COMMAND(33355, OnPatternAlign2Point)
    ON_UPDATE_COMMAND_UI(33355, OnUpdatePatternAlign2Point)
    ON_COMMAND(552, OnWrinkleDZ)
    ON_UPDATE_COMMAND_UI(552, OnUpdateWrinkleDZ)
    ON_COMMAND(33191, OnMatrixLayout)
    ON_UPDATE_COMMAND_UI(33191, OnUpdateSeamchart)
    ON_COMMAND(33294, OnPtnProperty)
    ON_UPDATE_COMMAND_UI(33294, OnUpdatePtnProperty)
    ON_COMMAND(33358, OnPtnShrinkage)
    ON_UPDATE_COMMAND_UI(33358, OnUpdatePtnShrinkage)
    ON_COMMAND(33119, OnSheetFFD)
    ON_UPDATE_COMMAND_UI(33119, OnUpdateSheetFFD)
    ON_COMMAND(33175, OnSheetfrozen)
    ON_UPDATE_COMMAND_UI(33175, OnUpdateSheetfrozen)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kTransparent = RGB(255, 255, 255);
// The disabled images of a toolbar's bitmap id are the bitmap of that id plus 1000.
constexpr UINT kDisabledBitmapOffset = 1000;
// The toolbar button with the arrow. The map has only an update entry for it; its menu comes
// through the TBN_DROPDOWN notification.
constexpr UINT kRenderModeButton = 32833;
// Menu resource whose first submenu is what the arrow opens.
constexpr UINT kRenderModeMenu = 150;

} // namespace

// The status bar belongs to the main window and is only borrowed. It stays null when there is no
// main window or the child with that id is of another class, and the code using it has to allow
// for that.
CWyFrame::CWyFrame() {
    if (CWnd* main = AfxGetMainWnd()) m_pStatusBar = dynamic_cast<CStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR));
}

// The document is touched only if it still points at this frame. Another frame may have bound
// itself to the same document since, and its pointers must stay.
CWyFrame::~CWyFrame() {
    // The document outlives its frames; it keeps no pointers into this one.
    if (m_pDoc && m_pDoc->m_pFrame == this) {
        m_pDoc->m_pFrame = nullptr;
        // This points at a member of the frame, not at a separate object, so it would dangle as
        // soon as the destructor ends.
        m_pDoc->m_pWindows = nullptr;
        m_pDoc->m_pPatView = nullptr;
        m_pDoc->m_pModelView = nullptr;
        m_pDoc->m_pLayoutView = nullptr;
    }
    // The window goes before the object that wraps it, and only if it was ever created.
    if (m_pSplitter && m_pSplitter->GetSafeWidget()) m_pSplitter->DestroyWindow();
    m_pSplitter.reset();
    // The bars are members of this frame but windows of the main frame. They must leave the main
    // frame's list of control bars before their memory goes, or its next layout would walk over
    // dead pointers.
    for (CMyToolBar* bar : {&m_wndToolBar, &m_wndDrawToolBar, &m_wndTextureToolBar, &m_wndMeasureToolBar}) {
        if (m_pMainFrame) m_pMainFrame->RemoveControlBar(bar);
        if (bar->GetSafeWidget()) bar->DestroyWindow();
    }
}

// ---- creation ----

int CWyFrame::OnCreate(void* lpCreateStruct) {
    // Returning -1 makes the framework give up the window. A main frame is required here, since it
    // is the parent of the bars and the place they dock. The order matters: each bar is created
    // and loaded before it gets images, the render-mode button can be looked up only once the main
    // bar is loaded, and docking comes last.
    if (CBarChildFrame::OnCreate(lpCreateStruct) == -1 || !m_pMainFrame) return -1;
    // Shared by the four bars. CBRS_TOP is only the starting side; the drawing bar has it replaced
    // further down before it docks.
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!m_wndToolBar.CreateEx(m_pMainFrame, TBSTYLE_FLAT, style, CRect(), kMainToolBarId) ||
        !m_wndToolBar.LoadToolBar(kMainToolBarId))
        return -1;
    if (!m_wndMeasureToolBar.CreateEx(m_pMainFrame, TBSTYLE_FLAT, style, CRect(), kMeasureToolBarId) ||
        !m_wndMeasureToolBar.LoadToolBar(kMeasureToolBarId))
        return -1;
    if (!m_wndDrawToolBar.CreateEx(m_pMainFrame, TBSTYLE_FLAT, style, CRect(), kDrawToolBarId) ||
        !m_wndDrawToolBar.LoadToolBar(kDrawToolBarId))
        return -1;
    // The texture toolbar waits for its command (32848 or 33067).
    if (!m_wndTextureToolBar.CreateEx(m_pMainFrame, TBSTYLE_FLAT, style & ~WS_VISIBLE, CRect(), kTextureToolBarId) ||
        !m_wndTextureToolBar.LoadToolBar(kTextureToolBarId))
        return -1;
    // These two bars name both of their bitmaps outright, 320 with 321 and 156 with 163, because
    // the pairs do not follow the plus-1000 rule that the next two use.
    m_wndToolBar.SetFullColorImage(320, 321, kTransparent);
    m_wndMeasureToolBar.SetFullColorImage(156, 163, kTransparent);
    m_wndDrawToolBar.SetFullColorImage(kDrawToolBarId, kDrawToolBarId + kDisabledBitmapOffset, kTransparent);
    m_wndTextureToolBar.SetFullColorImage(kTextureToolBarId, kTextureToolBarId + kDisabledBitmapOffset, kTransparent);
    // Sets the pane layout used until the window is activated. A status bar that refuses its panes
    // stops the creation, whereas a missing one counts as success.
    if (!SetStatusPanes(false)) return -1;
    // The render-mode button carries an arrow that opens its menu.
    if (auto* bar = qobject_cast<QToolBar*>(m_wndToolBar.GetSafeWidget())) {
        // A bar without this command gives a negative index. The action then stays null and the
        // arrow is left out, without failing the creation.
        const int index = m_wndToolBar.CommandToIndex(kRenderModeButton);
        QAction* action = index >= 0 ? m_wndToolBar.GetAction(index) : nullptr;
        if (auto* button = action ? qobject_cast<QToolButton*>(bar->widgetForAction(action)) : nullptr) {
            // The empty menu only gives the button its arrow: a press on the arrow is taken before the
            // button opens it, since an open empty menu would take the user's next click wherever it
            // went. Opened by the keyboard all the same, it closes at once.
            auto* arrow = new QMenu(button);
            // The menu is a child of the button and is deleted with it; setMenu by itself would
            // not take ownership.
            button->setMenu(arrow);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            // Imitates the notification a native toolbar sends for its arrow, so that
            // OnToolbarDropDown is reached through the message map. The structure lives on the
            // stack, which works because SendMessage returns only after the handler is done; a
            // posted message would read it too late. The id sent has to agree with the one in the
            // ON_NOTIFY entry.
            auto notify = [this] {
                NMTOOLBAR tb;
                tb.hdr.idFrom = kMainToolBarId;
                tb.hdr.code = TBN_DROPDOWN;
                tb.iItem = int(kRenderModeButton);
                SendMessage(WM_NOTIFY, kMainToolBarId, reinterpret_cast<LPARAM>(&tb.hdr));
            };
            // Kept in a member because installEventFilter does not take ownership. Held only in a
            // local, the filter would be gone at the end of this block and the arrow would open
            // the empty menu.
            m_pDropDownArrow = std::make_unique<DropDownArrow>(button, notify);
            button->installEventFilter(m_pDropDownArrow.get());
            // The keyboard path. aboutToShow is emitted before the menu is on screen, so closing
            // it right there would have no effect; the zero timer puts it off until the event loop
            // runs again. With the menu as the timer's context, the call is dropped if the menu is
            // destroyed first.
            QObject::connect(arrow, &QMenu::aboutToShow, button, [arrow, notify] {
                QTimer::singleShot(0, arrow, [arrow, notify] {
                    arrow->close();
                    notify();
                });
            });
        }
    }
    // Each bar is titled by the tooltip of the command that shows and hides it.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    m_wndToolBar.SetWindowText(platform::LoadCommandTexts(32852).tip.GetString());
    // The main frame must accept docking before the first DockControlBar call, as this is what
    // creates its dock bars.
    m_pMainFrame->EnableDocking(CBRS_ALIGN_ANY);
    m_pMainFrame->DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
    // The list is filled in docking order: main, drawing, measurement, texture. The bars in it are
    // members of this frame, so the list owns nothing.
    m_arrToolBars.push_back(&m_wndToolBar);
    // The drawing toolbar stands at the left side, as drawing tools do, so that the panes keep their
    // height. The measurement bar docks beside the drawing bar only on a side of the same direction:
    // it stays on the top row, beside the main toolbar.
    m_wndDrawToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndDrawToolBar.SetWindowText(platform::LoadCommandTexts(32851).tip.GetString());
    // The alignment bits are cleared as a group before the left one is set. Adding only
    // CBRS_ALIGN_LEFT would leave the top bit from creation in place, and the bar would claim two
    // sides at once.
    m_wndDrawToolBar.SetBarStyle((m_wndDrawToolBar.GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_LEFT);
    m_pMainFrame->DockControlBar(&m_wndDrawToolBar, AFX_IDW_DOCKBAR_LEFT);
    m_arrToolBars.push_back(&m_wndDrawToolBar);
    m_wndMeasureToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndMeasureToolBar.SetWindowText(platform::LoadCommandTexts(32849).tip.GetString());
    // The bar named second is the neighbour to dock against, so it has to be docked already. That
    // is why the measurement bar follows the main bar, and the texture bar follows the measurement
    // bar.
    DockControlBarLeftOf(&m_wndMeasureToolBar, &m_wndToolBar);
    m_arrToolBars.push_back(&m_wndMeasureToolBar);
    m_wndTextureToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndTextureToolBar.SetWindowText(platform::LoadCommandTexts(32848).tip.GetString());
    DockControlBarLeftOf(&m_wndTextureToolBar, &m_wndMeasureToolBar);
    // Keeps this bar apart from those that come up with the window, in line with its creation
    // without WS_VISIBLE.
    m_wndTextureToolBar.m_bShowWithFrame = false;
    m_arrToolBars.push_back(&m_wndTextureToolBar);
    // Nothing is shown yet: the bars appear when OnMDIActivate calls ShowBars with TRUE.
    ShowBars(FALSE, TRUE);
    return 0;
}

// Lays out the five status panes in one of two ways: the activation layout has two text panes and
// then x and y, the creation layout has x, y and z in the last three. False means that the bar
// refused the indicators; OnCreate then fails and OnMDIActivate stops.
bool CWyFrame::SetStatusPanes(bool activation) {
    if (!m_pStatusBar) return true;  // a main window without a status bar: nothing to set
    static const UINT indicators[] = {ID_SEPARATOR, 59136, 59137, 59138, 59139};
    if (!m_pStatusBar->SetIndicators(indicators, 5)) return false;
    m_pStatusBar->SetPaneInfo(0, 0, SBPS_STRETCH, 60);
    m_pStatusBar->SetPaneText(0, platform::Tr("准备"));
    if (activation) {
        // Panes 1 and 2 are sized by measuring a sample caption in the bar's own font and adding
        // one average character as margin. They start out holding only blanks, so measuring their
        // actual text would not give the room the captions need.
        const int ave = m_pStatusBar->GetAveCharWidth();
        m_pStatusBar->SetPaneInfo(1, indicators[1], SBPS_NORMAL,
                                  m_pStatusBar->GetTextExtent("Material:               ").cx + ave);
        m_pStatusBar->SetPaneText(1, CString(' ', 17).GetString());
        m_pStatusBar->SetPaneInfo(2, indicators[2], SBPS_NORMAL, m_pStatusBar->GetTextExtent(platform::Tr("层： 层 0")).cx + ave);
        m_pStatusBar->SetPaneText(2, CString(' ', 16).GetString());
        m_pStatusBar->SetPaneInfo(3, indicators[3], SBPS_NORMAL, 60);
        m_pStatusBar->SetPaneText(3, "x: 0");
        m_pStatusBar->SetPaneInfo(4, indicators[4], SBPS_NORMAL, 60);
        m_pStatusBar->SetPaneText(4, "y: 0");
    } else {
        const char* texts[] = {"x: 0", "y: 0", "z: 0"};
        // Pane i takes text i - 2, so pane 2 gets "x: 0" and pane 4 gets "z: 0". Pane 1 is left as
        // SetIndicators made it. In the activation layout x stands in pane 3 and y in pane 4, so
        // code that writes coordinates must know which layout is in force.
        for (int i = 2; i <= 4; ++i) {
            m_pStatusBar->SetPaneInfo(i, indicators[i], SBPS_NORMAL, 60);
            m_pStatusBar->SetPaneText(i, texts[i - 2]);
        }
    }
    return true;
}

BOOL CWyFrame::OnCreateClient(void*, CCreateContext* pContext) {
    // The frame and its views work on the document this frame was made for.
    m_pDoc = pContext ? dynamic_cast<CWyDoc*>(pContext->m_pCurrentDoc) : nullptr;
    // Done before any pane is created, so that whatever asks for the current document while the
    // views are being built gets this one.
    if (m_pDoc) SetCurrentDoc(m_pDoc);
    // The common way out after a failed step. The window is destroyed before its wrapper, and the
    // nested pointer is cleared because it is a plain pointer to a splitter made by the outer one.
    // FALSE tells the framework to abandon the frame.
    auto fail = [this] {
        if (m_pSplitter && m_pSplitter->GetSafeWidget()) m_pSplitter->DestroyWindow();
        m_pSplitter.reset();
        m_pNested = nullptr;
        return FALSE;
    };
    // The window starts at the size of the main window's client area, as a maximised child does,
    // so that the first layout does not clamp the splits to a window that is not placed yet.
    RECT main{0, 0, 0, 0};
    // Without a main frame the rectangle stays empty. The resize is then skipped and both split
    // positions below come out as 0.
    if (m_pMainFrame) m_pMainFrame->GetClientRect(&main);
    if (GetSafeWidget() && main.right > main.left) GetSafeWidget()->resize(main.right - main.left, main.bottom - main.top);
    // The outer splitter stands the 3D pane, its pane 0, beside the nested splitter, its pane 1.
    // The nested one stacks the 2D pane, 0, over the layout pane, 1. PaneFrame depends on these
    // numbers, so a pane that moves here has to move there too.
    m_pSplitter = std::make_unique<CX3DTriSplitter>();
    if (!m_pSplitter->Create(this, CX3DBiSplitterWnd::kSideBySide | 4, kOuterSplitterId)) return fail();
    m_pNested = dynamic_cast<CX3DTriSplitter*>(
        m_pSplitter->CreateSplitter(RUNTIME_CLASS(CX3DTriSplitter), kNestedSplitterId, CX3DBiSplitterWnd::kStacked | 4));
    if (!m_pNested) return fail();
    m_pSplitter->m_pNested = m_pNested;
    m_pSplitter->SetPane(1, 0x900, nullptr, m_pNested);
    // A missing 3D pane is tolerated: it is set as null and its place is hidden once the splitter
    // is shown. A missing 2D or layout pane, in contrast, fails the whole creation.
    CWnd* pane3D = CreateModelPane(pContext);
    m_pSplitter->SetPane(0, 0x106, nullptr, pane3D);
    // The 2D pane waits for the 2D view: its place stays hidden and the layout pane fills the splitter.
    CWnd* pane2D = CreatePatPane(pContext);
    if (!pane2D) return fail();
    m_pNested->SetPane(0, 0x102, nullptr, pane2D);
    auto* layoutFrame = dynamic_cast<CSplitFrame_Layout*>(
        m_pNested->CreateFrame(RUNTIME_CLASS(CSplitFrame_Layout), kLayoutPaneId, pContext));
    if (!layoutFrame) return fail();
    m_pNested->SetPane(1, 0x902, nullptr, layoutFrame);
    m_pSplitter->SetActivePane(0);
    m_pSplitter->SetPaneState(1);

    m_pSplitter->SetBarSize(5);
    m_pNested->SetBarSize(5);
    // The 3D pane gets half the width and the 2D pane three quarters of the height. In a client
    // area of 1600 by 800 the splits stand at 800 and 600, which leaves 200 less the bar for the
    // layout pane.
    m_pSplitter->SetSplitPos(int((main.right - main.left) * 0.5));
    m_pNested->SetSplitPos(int((main.bottom - main.top) * 0.75));
    m_pSplitter->SetKeepBar(true, false);
    m_pNested->SetKeepBar(false, true);
    m_pSplitter->SetOwnerFrame(this);
    m_pNested->SetOwnerFrame(this);
    m_pSplitter->ShowWindow(SW_SHOW);
    if (!pane3D) m_pSplitter->HidePane(0);

    // BindViews copies the view pointers as they are at that moment, so the layout view has to be
    // fetched first.
    m_pLayoutView = layoutFrame->GetLayoutView();
    BindViews();
    // The window starts with the 3D pane active, the pane the outer splitter frames.
    ActivatePane(m_pModelView, false);
    return TRUE;
}

void CWyFrame::RecalcLayout(BOOL bNotify) {
    // The base class places the bars first, and the splitter then takes the whole client area.
    // Layout can run before OnCreateClient has built the splitter or after it has been destroyed,
    // hence the checks.
    CBarChildFrame::RecalcLayout(bNotify);
    if (m_pSplitter && m_pSplitter->GetSafeWidget() && GetSafeWidget()) {
        CRect r;
        GetClientRect(&r);
        m_pSplitter->MoveWindow(r);
    }
}

// Links the views, the frame and the document to one another. Absent views are passed on as null
// rather than skipped, so the document keeps no pointer from an earlier frame. It has to run again
// if a view is replaced.
void CWyFrame::BindViews() {
    if (m_pLayoutView) {
        m_pLayoutView->m_pPatView = m_pPatView;
        m_pLayoutView->m_pModelView = m_pModelView;
        m_pLayoutView->m_pFrame = this;
        m_pLayoutView->SetStatusBar(m_pStatusBar);
    }
    BindModelView();
    BindPatView();
    BindLayoutMoves();
    if (m_pDoc) {
        // These five pointers are the ones the destructor clears. One added here needs clearing
        // there as well, since the document lives longer than the frame.
        m_pDoc->m_pPatView = m_pPatView;
        m_pDoc->m_pModelView = m_pModelView;
        m_pDoc->m_pLayoutView = m_pLayoutView;
        m_pDoc->m_pFrame = this;
        m_pDoc->m_pWindows = &m_docWindows;
        // The document draws its views again when its design is replaced.
        if (m_pLayoutView) {
            m_pLayoutView->SetDocument(m_pDoc);
            m_pLayoutView->SetDocInterface(m_pDoc);
        }
        if (CGLView* v = ModelGLView()) {
            v->SetDocument(m_pDoc);
            v->SetDocInterface(m_pDoc);
        }
    }
}

// ---- activation ----

void CWyFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    // Coming to the front, the window sets its panes and dialogs, lets the base class act, shows
    // its bars and only then becomes the source of the current document. Leaving, it puts things
    // away in roughly the opposite order, with the base class called last.
    if (bActivate) {
        if (!SetStatusPanes(true)) return;
        if (m_pModelView) CWyModelViewDialogs::ShowAfterActivation(*m_pModelView);
        // Has the main frame refresh its buttons and menus at once instead of at the next idle
        // moment.
        if (m_pMainFrame) m_pMainFrame->SendMessage(WM_IDLEUPDATECMDUI);
        CBarChildFrame::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
        ShowBars(TRUE, FALSE);
        // Replaces the "preparing" text that SetStatusPanes wrote, so this line must come after
        // that call.
        if (m_pStatusBar) m_pStatusBar->SetPaneText(0, platform::Tr("就绪"));
        // The current document follows the active design window.
        if (m_pDoc) {
            // A frame without a document leaves the current one unchanged.
            SetCurrentDoc(m_pDoc);
            m_pDoc->Register();
            if (m_pLayoutView && m_pModelView) m_pDoc->InitialUnitSetting();
        }
    } else {
        ResetViewTools();
        // Saved while the bars still stand as the user left them. After ShowBars below they would
        // be found hidden.
        SaveToolbarStatus();
        if (m_pModelView) CWyModelViewDialogs::HideForDeactivation(*m_pModelView);
        ShowBars(FALSE, FALSE);
        CBarChildFrame::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    }
}

BOOL CWyFrame::PreTranslateMessage(MSG* pMsg) {
    // The frame sees mouse moves here before they are dispatched to any child window. That is how
    // it learns that the pointer has left the 3D view, which gets no move messages of its own by
    // then.
    if ((pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) && m_pModelView && m_pPatView &&
        IsModelPaneActive()) {
        // What the 3D view highlighted under the pointer goes once the pointer is elsewhere.
        CRect r;
        // Both the window rectangle and the message's point are in screen coordinates, so they
        // compare directly. The flag passed on is true when the pointer is outside, and the view
        // is drawn again only when the call reports a change; otherwise each mouse move would cost
        // a redraw.
        m_pModelView->GetWindowRect(&r);
        if (m_pModelView->ClearPickHighlights(!r.PtInRect(pMsg->pt))) m_pModelView->Render();
    }
    if (pMsg->message == WM_KEYDOWN && platform::KeyState::IsDown(VK_CONTROL) && IsModelPaneActive()) {
        // Ctrl+C and Ctrl+V belong to the 3D view's cut lines and go on as Ctrl+A.
        if (pMsg->wParam == 'C') m_pModelView->CopyCutlines();
        if (pMsg->wParam == 'V') m_pModelView->PasteCutlines();
        // Rewritten in place, so the key handling after this no longer sees a C or V and cannot
        // run the ordinary copy or paste as well. It must stay last, because the two tests above
        // read the original key.
        if (pMsg->wParam == 'C' || pMsg->wParam == 'V') pMsg->wParam = 'A';
    }
    // Nothing is swallowed here: every message, changed or not, goes on to the base class.
    return CBarChildFrame::PreTranslateMessage(pMsg);
}

BOOL CWyFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The pane last clicked (its own map, then the document's), then this frame's map.
    CView* pane = nullptr;
    // One pane at most is chosen, the layout view being asked first. Update requests take the same
    // route as the commands, so the object that enables an item is found in the same order as the
    // one that runs it.
    if (m_pLayoutView && m_pLayoutView->IsActive()) pane = m_pLayoutView;
    else if (CGLView* v = ModelGLView(); v && v->IsActive()) pane = v;
    else if (IsPatPaneActive()) pane = m_pPatView;
    if (pane && pane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // The document is asked directly only when no pane is active. With an active pane it has
    // already had its turn, since a view passes on to its document what it does not handle itself.
    if (!pane && m_pDoc && m_pDoc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Not the frame's own active-view step: a pane that is not active must not answer.
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- menus and toolbars ----

int CWyFrame::FindMenuItem(CMenu* pMenu, LPCSTR lpszText) { return FindMenuItemByCaption(pMenu, lpszText); }

// Reads the bar's own style bit, so the answer is about this bar and not about whether its parent
// windows are on screen.
bool CWyFrame::IsShowTexturetoolbar() const {
    return m_wndTextureToolBar.GetSafeWidget() && (m_wndTextureToolBar.GetStyle() & WS_VISIBLE);
}

// The TRUE greys out buttons for which no handler is found. The main frame is the target when
// there is one, because the bars are its children.
void CWyFrame::RefreshToolBar() {
    CFrameWnd* target = m_pMainFrame ? m_pMainFrame : this;
    for (CMyToolBar* bar : {&m_wndToolBar, &m_wndDrawToolBar, &m_wndTextureToolBar, &m_wndMeasureToolBar})
        if (bar->GetSafeWidget()) bar->OnUpdateCmdUI(target, TRUE);
}

// The wanted state is the reverse of the present one, taken from the style bit. The change goes
// through the frame's ShowControlBar rather than ShowWindow so that the layout is redone, and the
// FALSE asks for this at once, not later.
void CWyFrame::ToggleBar(CControlBar* pBar) {
    if (!pBar || !pBar->GetSafeWidget()) return;  // a bar without a window stays as it is
    CFrameWnd* frame = m_pMainFrame ? m_pMainFrame : this;
    frame->ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
}

// A bar that is null, has no window or is hidden gives an unchecked item, so callers can pass on
// whatever PaneToolBar returned.
void CWyFrame::CheckBar(CCmdUI* pCmdUI, CControlBar* pBar) {
    pCmdUI->SetCheck(pBar && pBar->GetSafeWidget() && (pBar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

// Index 0 is looked up in the outer splitter, 1 and 2 in the nested one: 1 becomes its pane 0 and
// 2 its pane 1. The result is null when the splitter does not exist or the pane holds no frame of
// this class, as with a missing 3D pane.
CSplitPaneFrame* CWyFrame::PaneFrame(int which) const {
    // 0: the 3D pane frame, 1: the 2D pane frame, 2: the layout pane frame.
    CX3DBiSplitterWnd* splitter = which == 0 ? static_cast<CX3DBiSplitterWnd*>(m_pSplitter.get()) : m_pNested;
    return splitter ? dynamic_cast<CSplitPaneFrame*>(splitter->GetPaneWnd(which == 2 ? 1 : 0)) : nullptr;
}

// The bar is a member of its pane frame, so the pointer is good only as long as that frame. It is
// fetched anew for each command instead of being stored.
CControlBar* CWyFrame::PaneToolBar(int which) const {
    CSplitPaneFrame* frame = PaneFrame(which);
    return frame ? &frame->m_wndPaneToolBar : nullptr;
}

// Frames that do not exist are passed over, so this can be called with an incomplete set of panes.
void CWyFrame::UpdateInnerBars() {
    for (int which = 0; which < 3; ++which)
        if (CSplitPaneFrame* frame = PaneFrame(which)) frame->UpdateBars();
}

// This handler and its update partner work on the main bar. OnViewMainToolbar, which differs only
// in the capital T, works on the drawing bar, so take care which of the two is meant.
void CWyFrame::OnViewMaintoolbar() { ToggleBar(&m_wndToolBar); }
void CWyFrame::OnUpdateViewMaintoolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, &m_wndToolBar); }
void CWyFrame::OnShowMeasureTool() { ToggleBar(&m_wndMeasureToolBar); }
void CWyFrame::OnUpdateViewMeasurementtoolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, &m_wndMeasureToolBar); }
void CWyFrame::OnUpdateShowMeasureTool(CCmdUI* pCmdUI) { CheckBar(pCmdUI, &m_wndMeasureToolBar); }
void CWyFrame::OnViewMainToolbar() { ToggleBar(&m_wndDrawToolBar); }
void CWyFrame::OnUpdateViewMainToolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, &m_wndDrawToolBar); }
void CWyFrame::OnView3dtoolbar() { ToggleBar(PaneToolBar(0)); }
void CWyFrame::OnUpdateView3dtoolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, PaneToolBar(0)); }
void CWyFrame::OnView2dtoolbar() { ToggleBar(PaneToolBar(1)); }
void CWyFrame::OnUpdateView2dtoolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, PaneToolBar(1)); }
void CWyFrame::OnViewPTNtoolbar() { ToggleBar(PaneToolBar(2)); }
void CWyFrame::OnUpdateViewPTNtoolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, PaneToolBar(2)); }
void CWyFrame::OnViewLayoutToolbar() { ToggleBar(PaneToolBar(2)); }
void CWyFrame::OnUpdateViewLayoutToolbar(CCmdUI* pCmdUI) { CheckBar(pCmdUI, PaneToolBar(2)); }

// The toggle comes first, and what follows depends on the state it leads to. If the bar has no
// window the toggle does nothing, and the code goes on as for a hidden bar.
void CWyFrame::OnViewTexturetoolbar() {
    ToggleBar(&m_wndTextureToolBar);
    CModelView* v = m_pModelView;
    if (!v) return;
    // Only the remembered values 0 and 1 bring a mode back; with any other value the view stays in
    // the mode it has.
    if (!IsShowTexturetoolbar()) {
        // Hidden: the 3D view goes back to the wire or shaded mode it remembered.
        if (v->m_nRenderModeBeforeDeform == 0) v->SetWireRenderMode();
        else if (v->m_nRenderModeBeforeDeform == 1) v->SetShadedRenderMode();
        return;
    }
    // Shown: the textures are placed on a plain model, in textured mode.
    EndDeformationForTextures();
    // Set after the deformation has been ended, so that textured mode is the state the view is
    // left in.
    v->SetTexturedRenderMode();
}

// Only switches the bar. Unlike command 32848, it leaves the render mode and the deformation
// display alone.
void CWyFrame::OnEditTexture() { ToggleBar(&m_wndTextureToolBar); }

void CWyFrame::OnUpdateEditTexture(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsShowTexturetoolbar() ? 1 : 0); }

void CWyFrame::OnUpdateViewTexturetoolbar(CCmdUI* pCmdUI) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    // Needs a model and an unwrapped mesh size of at least 2; a size of 1 still leaves the item
    // greyed. While it is greyed it is also unchecked, even if the bar is visible.
    const bool enabled = model && m_pDoc->GetUnwrappedMeshSize() > 1;
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(enabled && IsShowTexturetoolbar() ? 1 : 0);
}

// Reached from the notify callback set up in OnCreate. Drop-downs of other items are ignored, and
// a menu resource that cannot be loaded simply opens nothing.
void CWyFrame::OnToolbarDropDown(NMHDR* pNotifyStruct, LRESULT* pResult) {
    if (pResult) *pResult = 0;
    auto* tb = reinterpret_cast<NMTOOLBAR*>(pNotifyStruct);
    if (!tb || UINT(tb->iItem) != kRenderModeButton) return;
    CMenu menu;
    if (!menu.LoadMenu(kRenderModeMenu)) return;
    // The popup belongs to the menu object, which therefore has to stay in scope until the
    // tracking below ends.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    CRect button;
    // The item rectangle is relative to the toolbar, while the popup wants screen coordinates,
    // hence the conversion in between.
    m_wndToolBar.GetItemRect(m_wndToolBar.CommandToIndex(kRenderModeButton), &button);
    m_wndToolBar.ClientToScreen(&button);
    // Keeps the lower left corner of the button, the very point at which the menu opens.
    m_LastDropDownAt = CPoint(button.left, button.bottom);
    // With this frame as the owner, the chosen command comes back through its own routing, active
    // pane first.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_VERTICAL, button.left, button.bottom, this, &button);
}

// ---- the views follow the panes ----

void CWyFrame::FollowCollapse(CX3DBiSplitterWnd* pSplitter) {
    // The colour scale goes with its pane while the deformation colours are shown.
    if (m_pModelView && m_pModelView->m_bShowDeform && m_pModelView->m_pColorScaleDlg &&
        m_pModelView->m_pColorScaleDlg->GetSafeWidget() && pSplitter)
        m_pModelView->m_pColorScaleDlg->ShowWindow(pSplitter->GetPane(0).collapsed ? SW_HIDE : SW_SHOW);
    // Brought back whichever pane collapsed, as long as the seam chart mode is on.
    if (m_pPatView && m_pPatView->seamChartMode && m_pPatView->seamChartDlg && m_pPatView->seamChartDlg->GetSafeWidget())
        m_pPatView->seamChartDlg->ShowWindow(SW_SHOW);
    // Collapsing or restoring a pane changes the size of its neighbours, so each view is fitted to
    // its new area. The views are tested one by one because any of them may be absent. A null
    // splitter skips only the colour scale step, not the fitting.
    if (m_pPatView) {
        m_pPatView->ZoomAll();
        m_pPatView->Render();
    }
    if (m_pModelView) m_pModelView->ZoomToModel();
    if (m_pLayoutView) m_pLayoutView->ZoomAll();
}
