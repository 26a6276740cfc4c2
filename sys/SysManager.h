#pragma once
// The process-wide hub between the application, the document and the design file: it holds the
// registered document and frame, the open design file (held with writing denied to others), the
// design information, the view-0 unit, precision and grid, the work folder, and it runs the roads
// that open, save and close a design.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/FileLock.h"
#include "platform/WinTypes.h"
#include "sys/BaseOperation.h"
#include "sys/NetworkClient.h"

namespace qorb {
class CStreamFile;
}

class CSysManager {
public:
    // The value the program stores in `hostCheck` to prove that it is the system's own host.
    static constexpr std::uint32_t kHostCheckValue = 0x57594843u;

    struct _data;

    static CSysManager* GetInstance();
    // Deletes the manager; a later GetInstance makes a new one instead of using a freed object.
    ~CSysManager();
    CSysManager(const CSysManager&) = delete;
    CSysManager& operator=(const CSysManager&) = delete;

    // Registration and small accessors.
    void SetPattern(CBaseOperation* doc) { patternDoc = doc; }
    CBaseOperation* GetPMDoc() const { return patternDoc; }
    void SetPatternFrame(CNotifySys* frame) { patternFrame = frame; }
    void SetFilePath(const CString& path) { filePath = path; }
    CString GetFilePath() const { return filePath; }
    CString GetAutoFilePath() const { return autoFilePath; }
    void SetModifyClear();
    void SetCloseFlag(bool closingNow) { closing = closingNow; }
    bool IsClosing() const { return closing; }
    void Set3DExist(bool on) { has3D = on; }
    void Set2DExist(bool on) { has2D = on; }
    void SetCurVersion(float v) { curVersion = v; }
    float GetCurVersion() const { return curVersion; }
    _data* GetData() { return reinterpret_cast<_data*>(&curVersion); }

    // File state.
    CString GetFileName() const;
    void ClearCurFile();
    void CaptureCurFile(CString path);
    bool IsFileHeld() const { return curFile.IsOpen(); }
    CString GetHeldFilePath() const { return curFile.IsOpen() ? CString(curFile.Path()) : CString(); }

    // Passed on to the registered document.
    bool IsSaveNecessary();
    bool IsSaveAsNecessary();
    bool NewProject();
    bool ClearProject();
    bool ImportData();
    bool ImportData(CString path);
    // An imported design came from no design file: the file of the design before it is let go.
    void ForgetDesignFile();

    // Units and grid; only view 0 is served.
    bool IsLegalUnit(int view) const;
    bool IsLegalGrid(int view) const;
    void SetGridSize(double mm, int view);
    double GetGridSize(int view) const;
    void SetUandP(int unitValue, int precisionValue, CString name, int view);
    void GetUnitAndPrecision(int& unitValue, int& precisionValue, CString& name, int view) const;

    // The main window's title: the open design's file name, or the program's name.
    void ShowSysName();
    // Runs the design information dialog; defined in hemrin_ui (sys/ui), which a caller links.
    bool SetInformation();
    // The auto-save timer's tick: a changed design is written as a copy into the per-user state
    // folder (RecoveryFilePath), never over the user's file; true when nothing needed writing (or
    // an open or a save is under way: its windows are drawn while it runs, and timers tick).
    bool AutoSave();
    // Where AutoSave writes the open design: "Recovery/<design name>.wy" in the state folder.
    CString RecoveryFilePath() const;

    // Roads of the design file.
    bool LoadScene(const CString& path);
    bool LoadProjData0010(const CString& path, float version);
    bool SaveDesignScene(const CString& path, bool saveACopy);
    bool SaveDesignScene();
    bool CloseScene(bool askToSave);

    // The design-file container.
    bool SaveSceneInfo(qorb::CStreamFile& out, CString title);
    bool SaveGTemplateProjFile(qorb::CStreamFile& out, CString title);
    bool CompressFile(CString target);
    // A write into the work folder that failed (the folder is full) names the work file and the
    // reason in *reason.
    bool DecompressFile(CString source, std::string* reason = nullptr);
    bool DecompressBdyFile(CString source);
    // The work file of that name in the work folder.
    CString WorkFile(const char* name) const;

    std::uint32_t hostCheck = 0;
    float curVersion = 3.0f;
    int asciiFlag = 0;
    platform::FileLock curFile;
    bool docDestroyed = false;
    // Refreshed by WorkFile when the folder has gone (a cleaner of temporary files, a moved home).
    mutable CString autoFilePath;
    bool projectCreated = false;
    bool autoSaving = false;
    CString toySize, toyName, brandName, seasonName, comment, designer, patternMaker, designDate,
        companyName;
    bool infoChanged = false;
    CString startupFile;
    bool exitRequested = false;
    bool taskADone = false, taskBDone = false;
    bool exitNoCancel = false;
    bool skipExitPrompt = false;
    bool has3D = false, has2D = false;
    CBaseOperation* patternDoc = nullptr;
    CNotifySys* patternFrame = nullptr;
    bool fileOpen = false;
    bool closing = false;
    CString designTitle;
    CString filePath;
    CString fileFolder;
    CString shownTitle;
    double gridSize = -1.0;
    CString unitName;
    int precision = -1;
    int unit = -1;

    // Network client of the remote computation service (sys/NetworkClient.cpp). It connects only to
    // the addresses the user configured: the login record's list, the address given to
    // ConnectSever and the entries of "listip.txt". Nothing is attempted while no user name is set.
    struct LoginRecord {
        CString text;  // server addresses (dotted IPv4), separated by white space
    };
    // Tells another program's window (found by its title) about a new connection; the default does
    // nothing, as no such window exists here.
    using WindowNotifier = std::function<void(const char* windowTitle, UINT message, WPARAM wParam, LPARAM lParam)>;
    static WindowNotifier SetWindowNotifier(WindowNotifier notifier);
    bool TryConnectServer(std::uint32_t address, int port);  // address and port in host order
    bool TryConnectServer(std::uint32_t address, int port, CString name);
    bool SendUsernameToServer(server* connection, const char* name);
    bool RelinkSv();
    bool ConnectSever(const CString& address);
    bool ConnectMultiServer();
    void ClearSever();
    bool CheckNWLinked(bool showMessage);
    bool SendData(float* a, int na, int* b, int nb, float* c, int nc);
    bool SendNormData(qorb::cvector<float>& v, int count);
    bool SendModelSizeData(float* values, int count);
    // The first connection whose link check answers below 20000, or null.
    server* FindLiveServer();
    // What a request without a live connection does: the message when asked for, netLinked
    // cleared; false.
    bool NoLiveServer(bool showMessage);
    void SetUserName(const CString& name) { userName = name; }

    int serverPort = 0;
    std::vector<std::unique_ptr<server>> servers;
    const LoginRecord* loginRecord = nullptr;  // not owned
    CString userName;                           // empty: not set
    bool netLinked = false;
    int servicePort = netmsg::kServicePort;     // the port RelinkSv and ConnectSever use
    int netTimeoutMs = netmsg::kDefaultTimeoutMs;  // deadline of one message and of a connect

    bool mouseEnabled = false;
    bool editEnabled = false;

private:
    CSysManager();
    void ClearDocModify();

    int m_nRoadsRunning = 0;  // opens and saves under way
    struct RoadRunning {
        explicit RoadRunning(int& n) : count(n) { ++count; }
        ~RoadRunning() { --count; }
        int& count;
    };

    static CSysManager* _instance;
};
