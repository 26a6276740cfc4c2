// The operations the system manager drives, and the file commands of the design window.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "model/ZModel.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "sys/DesignHeader.h"
#include "sys/ReplaceFile.h"
#include "sys/SysManager.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DesignSections.h"
#include "ui/doc/DocWindows.h"
#include "ui/doc/PatternTemplateFile.h"

namespace {

const char* const kCannotOpen = platform::TrNoop("无法打开该文件!");
const char* const kSaveFailed = platform::TrNoop("保存数据失败!");
const char* const kAskSave = platform::TrNoop("要保存数据吗？");
// The damaged-design message ("the file is damaged; what could be read was loaded"): a string of the
// resources, so that a language file gives it in its language.
constexpr UINT kIdsDamagedFileLoaded = 40100;

const char* UnitNameOf(int unit) {
    switch (unit) {
    case 1: return "mm";
    case 2: return "inch";
    default: return "cm";
    }
}

}  // namespace

bool CWyDoc::OnLoadProjData0010(CString& folder, CString& fileName, float version) {
    if (platform::PathLowerExtension(fileName.str()) != ".wy") {
        AfxMessageBox(platform::Tr(kCannotOpen));
        return false;
    }
    CSysManager* sys = CSysManager::GetInstance();
    const std::string source = hemrin::IsCompressedVersion(version)
                                   ? sys->WorkFile("tmp.wy").str()
                                   : platform::PathJoin(folder.str(), fileName.str());
    std::string file;
    bool missing = false;
    std::string_view body;
    DesignSections sections;
    std::unique_ptr<qorb::ZModel> model;
    auto scene = std::make_unique<qorb::C3DScene>();
    SectionReadResult read;
    if (hemrin::ReadFileContents(platform::NativePath(source), file, missing) && DesignBodyOf(file, body))
        read = ReadDesignSections(body, sys->asciiFlag == 0, version, CString(".wy"), *scene, sections, model);
    if (!read.ok || !model) {
        // The open design stays as it was; the manager closes the scene after a failed load.
        AfxMessageBox(platform::Tr(kCannotOpen));
        return false;
    }
    TakeDesign(sections, std::move(model), std::move(scene), folder.str());
    if (read.damaged) {
        // Part of the file was lost: say so once, and let the design count as changed so that closing it
        // offers to save what was kept rather than leaving the damaged file as the only copy.
        AfxMessageBox(platform::LoadResString(kIdsDamagedFileLoaded));
        m_State.m_bChanged = 1;
    }
    return true;
}

void CWyDoc::TakeDesign(DesignSections& s, std::unique_ptr<qorb::ZModel> model,
                        std::unique_ptr<qorb::C3DScene> scene, const std::string& designFolder) {
    m_State.ResetDesign();
    m_pScene = std::move(scene);
    m_State.AdoptModel(std::move(model));
    CSysManager* sys = CSysManager::GetInstance();
    if (s.hasUnit) {
        unit = s.unit;
        precision = s.precision;
        unitName = UnitNameOf(unit);
        gridSize = s.grid;
        // The frame's unit setting on activation takes the manager's view-0 values: keep them in step.
        sys->SetUandP(unit, precision, unitName, 0);
        sys->SetGridSize(gridSize * GetUnitScale(), 0);
        m_State.m_UnitFactor = UnitFactorOf(unit);
    }
    m_State.m_bMatProperty = s.matProperty;
    m_State.m_RenderMode2D = s.renderMode2D;
    m_State.m_RenderMode3D = s.renderMode3D;
    m_State.m_ViewCorner[0] = s.viewCorner[0];
    m_State.m_ViewCorner[1] = s.viewCorner[1];
    m_State.SetMeshScale(s.meshScale);
    m_State.m_ExportExtension = s.exportExtension;
    m_State.m_GrainDown = s.grainDown;
    m_State.m_bArrowLower = s.arrowLower;
    m_State.m_bArrowUpper = s.arrowUpper;
    m_State.m_ArrowStyle = s.arrowLower && s.arrowUpper ? 2 : 1;
    m_State.m_MaterialId = s.materialId;
    m_State.m_ModelTree.clear();
    for (auto& [shown, name] : s.modelTree) m_State.m_ModelTree.push_back({shown, name});
    m_State.m_CurTexture = s.curTexture;
    m_State.m_CurTextureFile = s.curTextureFile;
    for (int i = 0; i < 3; ++i) {
        m_State.m_CurTextureScale[i] = s.curTextureScale[i];
        m_State.m_CurTextureOffset[i] = s.curTextureOffset[i];
    }
    m_State.m_CurTextureRotation = s.curTextureRotation;
    qorb::CToyMesh& mesh = m_State.m_pModel->m_Model;
    mesh.SetMaterialParameters(mesh.GetWeftCons(), mesh.GetWarpCons(), s.maxWeft, s.maxWarp, s.maxDiagonal,
                               mesh.GetD45Cons(), mesh.GetD135Cons(), CString(s.materialName.c_str()),
                               mesh.GetWeight(), mesh.GetThickness());
    mesh.SetMatProperty(s.matProperty);
    LoadPieceTextures(designFolder);
    UpdateOnLoading();
    BindViewsToDesign();
    // What the user hid in the 2D view of the last design shows again with this one.
    if (m_pWindows) m_pWindows->InitPatRenderFlag();
    ShowArrivedDesign(true);
}

void CWyDoc::ShowArrivedDesign(bool loaded) {
    if (!m_pModelViewHooks) return;
    if (loaded && m_State.m_pModel) m_pModelViewHooks->TakeLayerColors(m_State.m_pModel->GetLayersColorVarray());
    m_pModelViewHooks->ZoomToModel();
}

void CWyDoc::LoadPieceTextures(const std::string& designFolder) {
    m_TextureFolder = designFolder;
    m_UnreadableTextures.clear();
    qorb::ZModel* model = m_State.m_pModel;
    if (!model) return;
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece) continue;
        const std::string stored = piece->GetTexFileName().str();
        piece->SetTexIdx(-1);
        if (stored.empty()) continue;
        // A texture that cannot be found or read leaves the piece without one; its name stays for the
        // next save.
        const std::string found = FindTextureFile(stored);
        if (!found.empty()) piece->SetTexIdx(TextureOfFile(found));
    }
}

std::string CWyDoc::FindTextureFile(const std::string& stored) const {
    if (stored.empty()) return {};
    const std::string name = platform::PathFileName(stored);
    for (const std::string& candidate : {stored, platform::PathJoin(m_TextureFolder, name),
                                         platform::FindDataPath("Data/Texture/" + name)}) {
        if (candidate.empty()) continue;
        // stat, not open: a pipe named in a design file would block an open.
        struct stat st;
        if (::stat(platform::NativePath(candidate).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_size > kMaxTextureFileBytes) continue;
        return candidate;
    }
    return {};
}

int CWyDoc::TextureOfFile(const std::string& path) {
    if (path.empty()) return -1;
    const qorb::String key(path.c_str());
    for (unsigned t = 0; t < m_pScene->GetTextureCount(); ++t)
        if (m_pScene->GetTexture(int(t))->GetName() == key) return int(t);
    for (const std::string& bad : m_UnreadableTextures)
        if (bad == path) return -1;
    qorb::Texture image;
    image.SetName(path.c_str());
    if (!image.Reload(true)) {
        m_UnreadableTextures.push_back(path);
        return -1;
    }
    const unsigned t = m_pScene->CreateTexture();
    qorb::Texture* texture = m_pScene->GetTexture(int(t));
    *texture = image;
    texture->IsMipMap() = false;
    return int(t);
}

int CWyDoc::TextureUsers(int t) const {
    const qorb::ZModel* model = m_State.m_pModel;
    if (!model || t < 0) return 0;
    int users = 0;
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) users += piece->GetTexIdx() == t;
    return users;
}

void CWyDoc::UpdateOnLoading() {
    SetMeshScaleForOpenedFile();
    m_State.SetMeshScale(m_State.m_MeshScale);
    docValue = m_State.m_SeamWidth;
    if (qorb::ZModel* model = m_State.m_pModel) {
        model->MakeBorderLine(0, 0, 0);
        model->DeleteXPattern(0);
    }
    m_State.m_bChanged = 0;
    m_State.m_Pending.Clear();
    ClearModify();
    UpdateAllViews(nullptr);
}

void CWyDoc::SetMeshScaleForOpenedFile() {
    // The corners only: the mesh scale stays the file's. Without a 3D view they stay as the file had them.
    if (m_pModelViewHooks) m_pModelViewHooks->FitViewToScale();
}

bool CWyDoc::SaveSceneData(qorb::CStreamFile& out) {
    try {
        DesignSections s = SectionsOf(m_State, unit, precision, gridSize);
        if (m_State.m_pModel) return WriteDesignSections(out, s, *m_State.m_pModel, *m_pScene);
        qorb::ZModel empty;
        return WriteDesignSections(out, s, empty, *m_pScene);
    } catch (const qorb::IOException&) {
        return false;
    }
}

bool CWyDoc::ClearScene(CString&, CString&) {
    if (m_pModelViewHooks) m_pModelViewHooks->ClearScene();
    m_State.ResetDesign();
    m_pScene = std::make_unique<qorb::C3DScene>();
    BindViewsToDesign();
    return true;
}

bool CWyDoc::IsSaveNecessary() {
    return m_State.HasDesign() && (modifyCount != 0 || m_State.m_bChanged != 0 || settingsChanged);
}

bool CWyDoc::IsSaveAsNecessary() { return m_State.HasDesign(); }

bool CWyDoc::NewProject() {
    CSysManager::GetInstance()->CloseScene(false);
    return true;
}

bool CWyDoc::CleanResource() {
    if (m_pWindows) {
        m_pWindows->DestroyColorScaleDlg();
        m_pWindows->DestroyTextureDlg();
        m_pWindows->DestroyLayoutDlg();
    }
    return true;
}

bool CWyDoc::OfferToSave() {
    CSysManager* sys = CSysManager::GetInstance();
    if (!sys->IsSaveNecessary()) return true;
    int answer = AfxMessageBox(platform::Tr(kAskSave), MB_YESNOCANCEL);
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    CString path = sys->GetFilePath();
    if (!path.IsEmpty() && platform::PathLowerExtension(path.str()) == ".wy") return SaveDesignAs(path);
    platform::FileDialogRequest request;
    request.open = false;
    request.fileName = sys->GetFileName().str();
    request.defExt = "wy";
    request.filter = "WY Files (*.wy)|*.wy||";
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    auto chosen = platform::FileDialog(request);
    // No file chosen: the work is kept and the command stops.
    if (!chosen) return false;
    return SaveDesignAs(CString(*chosen));
}

void CWyDoc::OnFileNew() {
    if (!OfferToSave()) return;
    CSysManager* sys = CSysManager::GetInstance();
    sys->CloseScene(false);
    sys->NewProject();
    if (m_pWindows) m_pWindows->ClearPatClipboard();
    UpdateAllViews(nullptr);
}

void CWyDoc::OnProjFileOpen() { OnProjFileOpenImpl(); }

bool CWyDoc::OnProjFileOpenImpl() {
    if (!OfferToSave()) return false;
    platform::FileDialogRequest request;
    request.open = true;
    request.filter = "WY Files (*.wy)|*.wy||";
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    auto chosen = platform::FileDialog(request);
    if (!chosen) return false;
    // Every failure on that road has shown "无法打开该文件!" once: the manager's for a file it cannot
    // open or unpack, ours for design data that does not read.
    if (!CSysManager::GetInstance()->LoadScene(CString(*chosen))) return false;
    // The copied pieces belong to the design that was open.
    if (m_pWindows) m_pWindows->ClearPatClipboard();
    return true;
}

void CWyDoc::OnPatternSave() {
    CString path = CSysManager::GetInstance()->GetFilePath();
    if (path.IsEmpty() || platform::PathLowerExtension(path.str()) != ".wy") {
        OnPatternSaveas();
        return;
    }
    SaveDesignAs(path);
}

void CWyDoc::OnPatternSaveas() {
    CSysManager* sys = CSysManager::GetInstance();
    sys->SetInformation();
    platform::FileDialogRequest request;
    request.open = false;
    request.fileName = sys->GetFileName().str();
    request.defExt = "wy";
    request.filter = "WY Files (*.wy)|*.wy|OBJ Files (*.obj)|*.obj||";
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    auto chosen = platform::FileDialog(request);
    if (!chosen) return;
    SaveDesignAs(CString(*chosen));
}

bool CWyDoc::SaveDesignAs(const CString& chosen) {
    std::string path = chosen.str();
    std::string ext = platform::PathExtension(platform::PathFileName(path));
    std::string lower = platform::PathLowerExtension(platform::PathFileName(path));
    if (lower == ".obj") {
        // The model mesh alone, in millimetres; the design itself is not saved.
        qorb::ZModel* model = m_State.m_pModel;
        if (!model) {
            AfxMessageBox(platform::Tr(kSaveFailed));
            return false;
        }
        return CDataIO::GetInstance()->WriteObj(CString(path), model->Get3DMesh(), m_State.m_MeshScale);
    }
    // The container takes ".wy" only: a name without an extension gets it, one typed in capitals is
    // written in the form it takes.
    if (ext.empty()) path += ".wy";
    else if (lower == ".wy" && ext != ".wy") path = path.substr(0, path.size() - ext.size()) + ".wy";
    else if (lower != ".wy") {
        AfxMessageBox(platform::Tr(kSaveFailed));
        return false;
    }
    if (!CSysManager::GetInstance()->SaveDesignScene(CString(path), false)) return false;
    m_State.m_bChanged = 0;
    if (m_pWindows) m_pWindows->ShowSaved(path);
    return true;
}

bool CWyDoc::SavePatternTemplate(qorb::CStreamFile& out) {
    qorb::ZModel* model = m_State.m_pModel;
    if (!model) return false;
    // The one selected piece: an index into the pieces (the edit list holds piece ids, not indices).
    const auto& selected = model->GetSelUnwrappedMeshIdxArr();
    if (selected.size() != 1) return false;
    const int index = selected[0];
    if (index < 0 || index >= model->GetUnwrappedMeshSize() - 1) return false;
    const qorb::CToyMesh* piece = model->GetUnwrappedMesh(index);
    if (!piece) return false;
    try {
        return WritePatternTemplate(out, *piece, *m_pScene, m_State.m_MeshScale);
    } catch (const qorb::IOException&) {
        return false;
    }
}

bool CWyDoc::LoadPatternTemplate(qorb::CToyMesh& piece, const CString& path, qorb::C3DNode*, int&, double&,
                                 float scale) {
    return ReadPatternTemplate(path.str(), piece, *m_pScene, scale, m_State.m_MeshScale);
}

qorb::CToyMesh* CWyDoc::GetUnwrappedMesh(int i) const {
    return m_State.m_pModel ? m_State.m_pModel->GetUnwrappedMesh(i) : nullptr;
}

int CWyDoc::GetUnwrappedMeshSize() const { return m_State.m_pModel ? m_State.m_pModel->GetUnwrappedMeshSize() : 0; }

int CWyDoc::GetCurLayerId() const { return m_State.m_pModel ? m_State.m_pModel->GetCurLayerId() : -1; }

void CWyDoc::SetCurLayerId(int layer) {
    if (m_State.m_pModel) m_State.m_pModel->SetCurLayerId(layer);
}

bool CWyDoc::IsLayerShow(int layer) const { return m_State.m_pModel && m_State.m_pModel->IsLayerShow(layer); }
