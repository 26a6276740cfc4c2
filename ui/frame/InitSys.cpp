#include "ui/frame/InitSys.h"

#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/WyFrame.h"
#include "ui/frame/WyView.h"

BOOL InitSys() {
    if (CSysManager::GetInstance()->hostCheck != CSysManager::kHostCheckValue) return FALSE;
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    // The library's resources joined the search chain when it was loaded; string 146 names the
    // document "New Pattern", which the program's new command looks for.
    app->AddDocTemplate(new CMultiDocTemplate(146, RUNTIME_CLASS(CWyDoc), RUNTIME_CLASS(CWyFrame), RUNTIME_CLASS(CWyView)));
    return TRUE;
}
