#include "sys/SysManager.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

CSysManager* CSysManager::_instance = nullptr;

CSysManager* CSysManager::GetInstance() {
    if (!_instance) _instance = new CSysManager();
    return _instance;
}

CSysManager::CSysManager() {
    // The work folder is private to this running program (never shared with another instance).
    autoFilePath = platform::WorkDir();
    // File dialogs open beside the open design (the folder of a design never saved is none).
    platform::SetDialogFolderProvider([]() -> std::string {
        if (!_instance || _instance->filePath.IsEmpty()) return std::string();
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(platform::NativePath(_instance->filePath.str()), ec);
        return ec ? std::string() : full.parent_path().string();
    });
}

CSysManager::~CSysManager() {
    struct stat st;
    CString work = WorkFile("tmp.wy");
    if (stat(work, &st) == 0 && st.st_size > 0) std::remove(work);
    curFile.Close();
    if (_instance == this) _instance = nullptr;
}

void CSysManager::ClearDocModify() {
    if (patternDoc) patternDoc->ClearModify();
    projectCreated = false;
}

void CSysManager::SetModifyClear() { ClearDocModify(); }

CString CSysManager::GetFileName() const { return CString(platform::PathFileName(filePath.str())); }

void CSysManager::ClearCurFile() { curFile.Close(); }

void CSysManager::CaptureCurFile(CString path) {
    curFile.Close();
    curFile.Open(platform::NativePath(path.str()), platform::LockMode::DenyWrite);
}

bool CSysManager::IsSaveNecessary() { return patternDoc && patternDoc->IsSaveNecessary(); }

bool CSysManager::IsSaveAsNecessary() { return (patternDoc && patternDoc->IsSaveAsNecessary()) || infoChanged; }

bool CSysManager::NewProject() {
    if (!patternDoc) return false;
    patternDoc->CleanResource();
    projectCreated = patternDoc->NewProject();
    return projectCreated;
}

bool CSysManager::ClearProject() {
    if (patternDoc) patternDoc->CleanResource();
    return projectCreated;
}

bool CSysManager::ImportData() {
    if (!patternDoc) return false;
    projectCreated = patternDoc->ImportFile();
    if (projectCreated) ForgetDesignFile();
    return projectCreated;
}

bool CSysManager::ImportData(CString path) {
    if (!patternDoc) return false;
    projectCreated = patternDoc->ImportFile(path);
    if (projectCreated) ForgetDesignFile();
    return projectCreated;
}

void CSysManager::ForgetDesignFile() {
    // The design that came from the file is gone: a save must not write over that file unasked, and
    // the title no longer names it.
    ClearCurFile();
    filePath.Empty();
    designTitle.Empty();
    fileFolder.Empty();
    fileOpen = false;
}

bool CSysManager::IsLegalUnit(int view) const { return view == 0 && unit >= 0; }

bool CSysManager::IsLegalGrid(int view) const { return view == 0 && gridSize > 0; }

void CSysManager::SetGridSize(double mm, int view) {
    if (view == 0) gridSize = mm;
}

double CSysManager::GetGridSize(int view) const { return view == 0 ? gridSize : -1.0; }

void CSysManager::SetUandP(int unitValue, int precisionValue, CString name, int view) {
    if (view != 0) return;
    unit = unitValue;
    precision = precisionValue;
    unitName = name;
}

void CSysManager::GetUnitAndPrecision(int& unitValue, int& precisionValue, CString& name, int view) const {
    if (view != 0) return;
    unitValue = unit;
    precisionValue = precision;
    name = unitName;
}

void CSysManager::ShowSysName() {
    CString title = GetFileName();
    if (title.IsEmpty()) title = platform::Tr("Vantro浏览器2012");
    if (title == shownTitle) return;
    platform::SetMainWindowTitle(title.str());
    shownTitle = title;
}
