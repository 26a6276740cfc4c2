#include "app/MirodelApp.h"

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/SplashWnd.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/QtTranslations.h"
#include "render/PravoltApp.h"
#include "sys/MultiLanguage.h"
#include "sys/SysManager.h"
#include "sys/ui/ProgStatusBar.h"
#include "ui/frame/LumvaneApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
constexpr UINT kDesignOpen = 32770;  // the design document's own open command
CMirodelApp* g_mirodelApp = nullptr;
} // namespace

CMirodelApp* GetMirodelApp() { return g_mirodelApp; }

void CMirodelCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag && pszParam) {
        const std::string p = pszParam;
        if (p == "p") m_nShellCommand = FilePrint;
        else if (p == "pt") m_nShellCommand = FilePrintTo;
        else if (p == "dde") m_nShellCommand = FileDDE;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

BEGIN_MESSAGE_MAP(CMirodelApp, CWinApp)
    ON_COMMAND(57600, OnFileNew)
    ON_COMMAND(57601, OnFileOpen)
    ON_COMMAND(57606, OnFilePrintSetup)
    ON_COMMAND(57664, OnAppAbout)
    ON_COMMAND(57665, OnAppExit)
    ON_COMMAND(57602, OnFileClose)
    ON_UPDATE_COMMAND_UI(57602, OnUpdateFileClose)
    ON_COMMAND(57616, OnOpenRecentFile1)
    ON_COMMAND(57617, OnOpenRecentFile2)
    ON_COMMAND(57618, OnOpenRecentFile3)
    ON_COMMAND(57619, OnOpenRecentFile4)
    ON_UPDATE_COMMAND_UI(57616, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

// The title of string 57344 ("Corvane") is the application's name.
CMirodelApp::CMirodelApp() : CWinApp(nullptr) { g_mirodelApp = this; }

CMirodelApp::~CMirodelApp() {
    CSysManager* sys = CSysManager::GetInstance();
    sys->ClearCurFile();
    // The design windows and their documents go while the system manager still exists.
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = GetNextDocTemplate(pos);
        for (POSITION d = tmpl->GetFirstDocPosition(); d;) tmpl->CloseDocument(tmpl->GetNextDoc(d));
    }
    if (m_pMainWnd == m_pMainFrame.get()) m_pMainWnd = nullptr;
    m_pMainFrame.reset();
    if (m_hLanguage) m_hLanguage->ClearLanguage();
    delete sys;
    if (g_mirodelApp == this) g_mirodelApp = nullptr;
}

int CMirodelApp::Run() {
    m_running = true;
    const int code = CWinApp::Run();
    m_running = false;
    return code;
}

BOOL CMirodelApp::InitInstance() {
    // The libraries' texts and the program's own in the interface language before any window shows
    // one: each takes its language file, when there is one for the user's language.
    theHemrinApp.GetResourceHandle();
    thePravoltApp.GetResourceHandle();
    theLumvaneApp.GetResourceHandle();
    std::string language;
    m_hLanguage = cfg_languages.LoadLibraryLanguage(CString(platform::PathJoin(platform::ProgramDir(), "corvane")), &language);
    // Qt's own dialogs (files, printers, colours) follow the language the program's texts took.
    platform::ui::InstallQtTranslations(
        CMultiLanguage::LocaleNameOfAbbreviation(language.empty() ? CMultiLanguage::kBuiltInLanguage : language));
    CSysManager* sys = CSysManager::GetInstance();
    sys->hostCheck = CSysManager::kHostCheckValue;
    ParseCommandLine(m_cmdInfo);

    platform::SetRegistryKey("Halvenor");
    m_recentFiles.ReadList();
    CSplashWnd::EnableSplash(m_cmdInfo.m_bShowSplash);
    if (!m_pfnInitSys || !m_pfnInitSys()) return FALSE;

    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
    m_pMainFrame = std::move(frame);
    m_pMainWnd = m_pMainFrame.get();
    platform::ui::InstallQtPrompts();
    CProgStatusBar::InstallProgressHandler();
    m_pMainFrame->DragAcceptFiles(TRUE);
    m_pMainFrame->UpdateRecentFileMenus();

    // Maximised also where no window manager maximises it (a bare X server): the whole screen. Sized
    // before the first design window, which takes its panes' splits from the main window's client area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) m_pMainFrame->GetSafeWidget()->setGeometry(screen->availableGeometry());
    OnFileNew();
    sys->mouseEnabled = true;
    sys->editEnabled = true;
    m_pMainFrame->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainFrame->UpdateWindow();
    if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) m_pMainFrame->PostMessage(WM_COMMAND, 57601, 0);
    return TRUE;
}

void CMirodelApp::OnFileNew() {
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = GetNextDocTemplate(pos);
        CString name;
        if (tmpl->GetDocString(name, CDocTemplate::docName) && name == "New Pattern") {
            tmpl->OpenDocumentFile(nullptr);
            // The new window's menu gets the recent files too.
            if (m_pMainFrame) m_pMainFrame->UpdateRecentFileMenus();
            return;
        }
    }
}

bool CMirodelApp::EnsureDesignWindow() {
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    if (main && !main->MDIGetActive()) OnFileNew();
    return main && main->MDIGetActive();
}

void CMirodelApp::OnFileOpen() {
    // The file of the command line is opened once, into the empty design window of the start.
    if (!m_commandLineFileTaken && m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        m_commandLineFileTaken = true;
        if (EnsureDesignWindow()) CSysManager::GetInstance()->LoadScene(m_cmdInfo.m_strFileName);
        return;
    }
    // Afterwards the menu's Open is the design's own open, with its save question.
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    if (!EnsureDesignWindow()) return;
    main->MDIGetActive()->SendMessage(WM_COMMAND, kDesignOpen, 0);
}

bool CMirodelApp::OpenDesignFile(const CString& path) {
    if (!EnsureDesignWindow()) return false;
    CSysManager* sys = CSysManager::GetInstance();
    if (!sys->CloseScene(true)) return false;
    return sys->LoadScene(path);
}

void CMirodelApp::OpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.GetCount()) return;
    const CString path = m_recentFiles[index];
    CSysManager* sys = CSysManager::GetInstance();
    if (!EnsureDesignWindow() || !sys->CloseScene(true)) return;  // Cancel keeps the design and the entry
    if (!sys->LoadScene(path)) {
        // Nothing could be read from it: the entry goes, as the old list did.
        m_recentFiles.Remove(index);
        m_recentFiles.WriteList();
        if (m_pMainFrame) m_pMainFrame->UpdateRecentFileMenus();
    }
}

void CMirodelApp::AddToRecentFileList(const CString& path) {
    m_recentFiles.Add(path);
    m_recentFiles.WriteList();
    if (m_pMainFrame) m_pMainFrame->UpdateRecentFileMenus();
}

void CMirodelApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) { pCmdUI->Enable(m_recentFiles.GetCount() > 0); }

void CMirodelApp::OnFilePrintSetup() {
    platform::PrintRequest request;
    request.setupOnly = true;
    platform::AskPrint(request);
}

void CMirodelApp::OnAppAbout() {
    // Template 9 and bitmap 138 are the program's own, whatever libraries added theirs.
    CResourceScope own(platform::FindResourceModule("corvane"));
    CAboutDlg dlg;
    if (m_pMainWnd) m_pMainWnd->GetWindowRect(&dlg.m_rcMain);
    dlg.DoModal();
}

void CMirodelApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

void CMirodelApp::OnFileClose() {
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    if (!child || !CSysManager::GetInstance()->CloseScene(true)) return;
    CDocument* doc = child->GetActiveDocument();
    if (doc && doc->GetDocTemplate()) doc->GetDocTemplate()->CloseDocument(doc);
}

void CMirodelApp::OnUpdateFileClose(CCmdUI* pCmdUI) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    pCmdUI->Enable(main && main->MDIGetActive());
}
