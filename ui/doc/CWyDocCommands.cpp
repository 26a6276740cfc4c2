// The document's import and snapshot commands and the answers about the whole design that the
// design window's update handlers read.
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "platform/ui/GLSurface.h"
#include "qorb/Scene.h"
#include "qorb/Texture.h"
#include "render/GLView.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/doc/Snapshot.h"

namespace {

constexpr const char* kSnapshotFailed = platform::TrNoop("保存数据失败!");
constexpr const char* kCannotOpen = platform::TrNoop("无法打开该文件!");
constexpr const char* kImageFilter =
    "JPG Files (*.jpg)|*.jpg|PNG Files (*.png)|*.png|BMP Files (*.bmp)|*.bmp|TGA Files (*.tga)|*.tga|All Files (*.*)|*.*||";

}  // namespace

void CWyDoc::OnFileImport() {
    // The design goes only when a file was chosen and read (ImportFile keeps it otherwise), so a
    // cancelled dialog or an unreadable file loses nothing even after "No" to the save question.
    if (!OfferToSave()) return;
    CSysManager* sys = CSysManager::GetInstance();
    if (sys->ImportData()) sys->infoChanged = false;
}

bool CWyDoc::SaveViewSnapshot(const CString& path, CString* written) {
    CGLView* view = m_pWindows ? m_pWindows->SnapshotView() : nullptr;
    platform::ui::IGLSurface* surface = view ? view->GetGL().GetSurface() : nullptr;
    if (!surface) return false;
    // The picture as it stands now, not as the last paint left it.
    view->Render();
    const int w = surface->Width(), h = surface->Height();
    std::string used;
    if (!SaveSnapshotPixels(surface->ReadPixels(), w, h, path.str(), &used)) return false;
    if (written) *written = CString(used);
    return true;
}

void CWyDoc::OnSnapShotSave() {
    platform::FileDialogRequest request;
    request.open = false;
    request.filter = kImageFilter;
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    auto chosen = platform::FileDialog(request);
    if (!chosen) return;
    if (!SaveViewSnapshot(CString(*chosen))) AfxMessageBox(platform::Tr(kSnapshotFailed));
}

void CWyDoc::SetBGImage() {
    platform::FileDialogRequest request;
    request.open = true;
    request.filter = kImageFilter;
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    auto chosen = platform::FileDialog(request);
    if (chosen) LoadBGImage(CString(*chosen));
}

bool CWyDoc::LoadBGImage(const CString& path) {
    // Read aside first, so that a file that cannot be read leaves the shown image as it was.
    qorb::Texture read(path.GetString(), 0);
    if (!read.Reload(false) || read.GetImage().GetWidth() == 0 || read.GetImage().GetHeight() == 0) {
        AfxMessageBox(platform::Tr(kCannotOpen));
        return false;
    }
    const qorb::CImagePixel source = read.GetImage();
    // The view maps the whole graphics texture onto the image's rectangle, so the picture fills it;
    // the proportions live in the width and height kept beside it.
    qorb::CImagePixel& filled = read.GetImage();
    filled.SetSize(qorb::Texture::kMaxSide, qorb::Texture::kMaxSide);
    qorb::ScaleBilinearFunc()(filled, source, 0, 0, int(source.GetWidth()), int(source.GetHeight()));
    DocState& s = State();
    qorb::C3DScene& scene = GetScene();
    // The earlier background's entry is refilled (the views' graphics copy follows its image), so
    // loading again does not grow the scene's texture list.
    if (s.m_BGTexture < 0 || s.m_BGTexture >= int(scene.GetTextureCount()) || !scene.GetTexture(s.m_BGTexture))
        s.m_BGTexture = int(scene.CreateTexture());
    *scene.GetTexture(s.m_BGTexture) = read;
    s.m_bBGImage = true;
    s.m_BGWidth = int(source.GetWidth());
    s.m_BGHeight = int(source.GetHeight());
    if (m_pWindows) m_pWindows->PlaceBackgroundImage(s.m_BGWidth, s.m_BGHeight);
    return true;
}

bool CWyDoc::AnyLayerShown(const std::vector<int>& layers) const {
    for (int layer : layers)
        if (IsLayerShow(layer)) return true;
    return false;
}

bool CWyDoc::AnyPieceLines(bool linesShown, bool featureLinesShown, bool featureLinesToo) const {
    if (!GetModel()) return false;
    const DesignFacts& f = Facts();
    if (linesShown && AnyLayerShown(f.lineLayers)) return true;
    return featureLinesToo && featureLinesShown && AnyLayerShown(f.featureLineLayers);
}

void CWyDoc::SetMeshVisibility(bool visible) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bVisible = visible;
}

bool CWyDoc::IsAnyLineExist(bool featureLinesToo) const {
    // The two display flags are the 2D view's: its window answers.
    return m_pWindows && m_pWindows->IsAnyLineShown(featureLinesToo);
}
