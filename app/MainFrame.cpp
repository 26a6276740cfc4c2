#include "app/MainFrame.h"

#include "app/MirodelApp.h"
#include "app/SplashWnd.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "render/BarChildFrame.h"
#include "sys/InitialFileInfo.h"
#include "sys/SysManager.h"

#include <QAction>
#include <algorithm>
#include <QCoreApplication>
#include <QMenu>

namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, 59136, 59137, 59138, 59139};
constexpr UINT kFirstRecentFile = 57616;

void WriteAutoSaveFlag(const char* value) { _WYConfigure.SetValue("AutoSave", value, "GlobalParameters"); }

} // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_SETSYSNAME, OnSetSysName)
END_MESSAGE_MAP()

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(void* lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                               CRect(), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(128))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 5))
        return -1;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    CSplashWnd::ShowSplash(this, TRUE);
    return 0;
}

LRESULT CMainFrame::OnSetSysName(WPARAM wParam, LPARAM) {
    SetSysName(CString(reinterpret_cast<const char*>(wParam)));
    return 1;
}

void CMainFrame::SetSysName(const CString& text) {
    m_strTitle = text;
    OnUpdateFrameTitle(TRUE);
}

void CMainFrame::SetWindowText(LPCSTR text) {
    if (m_inTitleUpdate) CMDIFrameWnd::SetWindowText(text);
    else SetSysName(CString(text));
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
    m_inTitleUpdate = true;
    CMDIFrameWnd::OnUpdateFrameTitle(bAddToTitle);
    m_inTitleUpdate = false;
}

void CMainFrame::OnIdleUpdateCmdUI() {
    CSysManager* sys = CSysManager::GetInstance();
    sys->ShowSysName();
    // A design opened or saved under a new name since the last pass joins the recent files.
    if (sys->fileOpen && sys->GetFilePath() != m_lastSeenPath) {
        m_lastSeenPath = sys->GetFilePath();
        if (CMirodelApp* app = GetMirodelApp()) app->AddToRecentFileList(m_lastSeenPath);
    } else if (!sys->fileOpen) {
        m_lastSeenPath.Empty();
    }

    CMDIChildWnd* active = MDIGetActive();
    // A design window closed since the last pass took its toolbars with it.
    const auto& children = GetChildren();
    const bool lastGone = m_pLastActive && std::find(children.begin(), children.end(), m_pLastActive) == children.end();
    if (active != m_pLastActive || lastGone) {
        if (!m_pLastActive) ShowControlBar(&m_wndToolBar, FALSE, TRUE);
        else if (auto* last = lastGone ? nullptr : dynamic_cast<CBarChildFrame*>(m_pLastActive)) last->ShowBars(FALSE, TRUE);
        if (auto* now = dynamic_cast<CBarChildFrame*>(active)) now->ShowBars(TRUE, FALSE);
        else if (!active) ShowControlBar(&m_wndToolBar, TRUE, FALSE);
        m_pLastActive = active;
    }
    CMDIFrameWnd::OnIdleUpdateCmdUI();
}

void CMainFrame::OnClose() {
    CWaitCursor wait;
    CSysManager* sys = CSysManager::GetInstance();
    if (sys->IsSaveNecessary()) {
        const int answer = AfxMessageBox(platform::Tr("退出系统之前要保存数据吗？"), MB_YESNOCANCEL);
        if (answer != IDYES && answer != IDNO) return;
        if (answer == IDYES) {
            platform::FileDialogRequest request;
            request.open = false;
            // A new design must be savable under a new name here: the file need not exist.
            request.defExt = "wy";
            request.fileName = sys->GetFileName().str();
            request.filter = "WY Files(*.wy)|*.wy||";
            request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
            auto chosen = platform::FileDialog(request);
            if (!chosen) return;
            if (!sys->SaveDesignScene(CString(*chosen), false)) {
                WriteAutoSaveFlag("1");
                return;
            }
        }
    }
    WriteAutoSaveFlag("0");
    sys->SetCloseFlag(true);
    CSplashWnd::HideSplash();
    // The design windows close with their documents, then the main window ends the program.
    if (CWinApp* app = AfxGetApp()) {
        POSITION pos = app->GetFirstDocTemplatePosition();
        while (pos) {
            CDocTemplate* tmpl = app->GetNextDocTemplate(pos);
            for (POSITION d = tmpl->GetFirstDocPosition(); d;) tmpl->CloseDocument(tmpl->GetNextDoc(d));
        }
    }
    m_pLastActive = nullptr;
    // The bars go before the window whose children they are.
    m_wndToolBar.DestroyWindow();
    m_wndStatusBar.GetProgressCtrl().DestroyWindow();
    m_wndStatusBar.DestroyWindow();
    DestroyWindow();
    if (CMirodelApp* app = GetMirodelApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    if (CMirodelApp* app = GetMirodelApp(); app && app->IsRunning()) QCoreApplication::quit();
}

void CMainFrame::OnDropFiles(HDROP hDropInfo) {
    const UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFFu, nullptr, 0);
    if (count > 0) {
        // Only the first file counts; its path is read whole, however long.
        const UINT length = DragQueryFile(hDropInfo, 0, nullptr, 0);
        std::string path(std::size_t(length) + 1, '\0');
        DragQueryFile(hDropInfo, 0, path.data(), length + 1);
        path.resize(length);
        OpenDroppedFile(CString(path.c_str()));
    }
    DragFinish(hDropInfo);
}

void CMainFrame::OpenDroppedFile(const CString& path) {
    std::string ext = path.str();
    const std::size_t dot = ext.rfind('.');
    if (dot != std::string::npos) ext = ext.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    CSysManager* sys = CSysManager::GetInstance();
    if (ext == ".wy") {
        if (CMirodelApp* app = GetMirodelApp()) app->OpenDesignFile(path);
    } else if (ext == ".obj") {
        // The import command's own save question comes first; Cancel keeps the design.
        if (!sys->SaveDesignScene()) return;
        sys->ImportData(path);
    }
}

void CMainFrame::UpdateRecentFileMenus() {
    UpdateRecentFileMenu(GetMenu());
    for (CMDIChildWnd* child : GetChildren()) UpdateRecentFileMenu(child->GetMenu());
}

void CMainFrame::UpdateRecentFileMenu(CMenu* menu) {
    CMirodelApp* app = GetMirodelApp();
    if (!menu || !app) return;
    QAction* first = menu->FindAction(kFirstRecentFile);
    if (!first) return;
    QMenu* popup = nullptr;
    for (QObject* o : first->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) popup = m;
    if (!popup) return;
    const CRecentFileList& list = app->RecentFiles();
    for (UINT id = kFirstRecentFile + 1; id < kFirstRecentFile + UINT(list.GetSize()); ++id)
        if (QAction* old = menu->FindAction(id)) {
            popup->removeAction(old);
            old->deleteLater();
        }
    if (list.GetCount() == 0) {
        first->setText(QString::fromUtf8("Recent File"));
        first->setEnabled(false);
        return;
    }
    first->setText(QString::fromUtf8(list.GetMenuText(0).GetString()));
    first->setEnabled(true);
    const QList<QAction*> actions = popup->actions();
    const qsizetype at = actions.indexOf(first);
    QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (int i = 1; i < list.GetCount(); ++i) {
        auto* a = new QAction(QString::fromUtf8(list.GetMenuText(i).GetString()), popup);
        const UINT id = kFirstRecentFile + UINT(i);
        a->setProperty("corvane.cmd", id);
        QObject::connect(a, &QAction::triggered, popup, [this, id] { PostMessage(WM_COMMAND, id, 0); });
        popup->insertAction(before, a);
    }
}
