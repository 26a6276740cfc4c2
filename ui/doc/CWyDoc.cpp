#include "ui/doc/CWyDoc.h"

#include "sys/SysManager.h"
#include "ui/doc/CurrentDoc.h"

IMPLEMENT_DYNCREATE(CWyDoc, CDocument)

// Print all (33074) and the plotter (33144) are the design window's commands: it calls the operations
// below with its own update rules.
BEGIN_MESSAGE_MAP(CWyDoc, CDocument)
    ON_COMMAND(57600, OnFileNew)
    ON_COMMAND(32770, OnProjFileOpen)
    ON_COMMAND(32771, OnPatternSave)
    ON_COMMAND(32772, OnPatternSaveas)
    ON_COMMAND(32877, OnFileImport)
    ON_COMMAND(33081, OnSnapShotSave)
    ON_COMMAND(32878, OnFileExport)
    ON_UPDATE_COMMAND_UI(32878, OnUpdateFileExport)
    ON_COMMAND(32836, OnPrintSel)
    ON_UPDATE_COMMAND_UI(32836, OnUpdatePrintSel)
    // The framework's print and print preview: the design's printout always opens in its preview.
    ON_COMMAND(57607, OnPrintSel)
    ON_UPDATE_COMMAND_UI(57607, OnUpdatePrintSel)
    ON_COMMAND(57609, OnPrintSel)
    ON_UPDATE_COMMAND_UI(57609, OnUpdatePrintSel)
END_MESSAGE_MAP()

CWyDoc::CWyDoc() : m_pScene(std::make_unique<qorb::C3DScene>()) {
    docValue = 4.0;
    LoadSettings();
    CSysManager* sys = CSysManager::GetInstance();
    sys->docDestroyed = false;
    Register();
    sys->SetGridSize(gridSize * GetUnitScale(), 0);
    sys->SetUandP(unit, precision, unitName, 0);
}

CWyDoc::~CWyDoc() {
    ForgetCurrentDoc(this);
    CSysManager* sys = CSysManager::GetInstance();
    // Another window's document stays registered.
    if (sys->GetPMDoc() == this) {
        sys->SetPattern(nullptr);
        sys->docDestroyed = true;
    }
}

void CWyDoc::Register() { CSysManager::GetInstance()->SetPattern(this); }

BOOL CWyDoc::OnNewDocument() {
    if (CSysManager::GetInstance()->hostCheck != CSysManager::kHostCheckValue) return FALSE;
    m_State.m_bPointSizeComputed = false;
    StartAutoSaveTimer();
    return TRUE;
}

void CWyDoc::InitialUnitSetting() {
    CSysManager* sys = CSysManager::GetInstance();
    if (!sys->IsLegalUnit(0)) return;
    int u = unit, p = precision;
    CString name = unitName;
    sys->GetUnitAndPrecision(u, p, name, 0);
    unit = u;
    precision = p;
    unitName = name;
    m_State.m_UnitFactor = UnitFactorOf(unit);
}
