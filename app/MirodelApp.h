#pragma once
// The program's application object: it prepares the system manager, starts the design library,
// builds the main window with one empty design window, opens the design named on the command line
// once, keeps the recent-file list and releases everything in a fixed order at the end.
#include "platform/RecentFileList.h"
#include "platform/ui/Frame.h"

#include <memory>

class CView;

// The command line: one path opens a file; a print switch (-p, -pt) or -dde only opens the empty
// design window, as nothing here prints from the command line.
class CMirodelCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;
};

class CMirodelApp : public CWinApp {
public:
    CMirodelApp();
    ~CMirodelApp() override;

    BOOL InitInstance() override;
    int Run() override;
    bool IsRunning() const { return m_running; }

    // The design library's start-up (InitSys of lumvane): it registers the design template.
    BOOL (*m_pfnInitSys)() = nullptr;

    void OnFileNew();        // 57600
    void OnFileOpen();       // 57601
    void OnFilePrintSetup(); // 57606
    void OnAppAbout();       // 57664
    void OnAppExit();        // 57665
    void OnFileClose();      // 57602
    void OnUpdateFileClose(CCmdUI* pCmdUI);
    void OnOpenRecentFile1() { OpenRecentFile(0); }  // 57616-57619
    void OnOpenRecentFile2() { OpenRecentFile(1); }
    void OnOpenRecentFile3() { OpenRecentFile(2); }
    void OnOpenRecentFile4() { OpenRecentFile(3); }
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // Opens path in the current design window (one is made when none is open), after the save
    // question; the file joins the recent-file list when it opened.
    bool OpenDesignFile(const CString& path);
    // Puts path at the head of the recent-file list and writes the list out.
    void AddToRecentFileList(const CString& path);
    CRecentFileList& RecentFiles() { return m_recentFiles; }

    CMirodelCommandLineInfo m_cmdInfo;
    // The design view made active last; only the design library reads and writes it.
    CView* m_pActiveView = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void OpenRecentFile(int index);
    // The design window to load into: the active one, else a new one.
    bool EnsureDesignWindow();
    bool m_running = false;
    HINSTANCE m_hLanguage = nullptr;  // the program's resources with its language file, when one loaded
    std::unique_ptr<class CMainFrame> m_pMainFrame;
    bool m_commandLineFileTaken = false;
    CRecentFileList m_recentFiles{"Recent File List", "File%d", 4};
};

// The application object of the running program (null outside it).
CMirodelApp* GetMirodelApp();
