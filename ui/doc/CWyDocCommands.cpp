// The document's import and snapshot commands and the answers about the whole design that the
// design window's update handlers read.
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/ui/GLSurface.h"
#include "render/GLView.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/doc/Snapshot.h"

namespace {

constexpr const char* kSnapshotFailed = "保存数据失败!";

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
    request.filter =
        "JPG Files (*.jpg)|*.jpg|PNG Files (*.png)|*.png|BMP Files (*.bmp)|*.bmp|TGA Files (*.tga)|*.tga|All Files (*.*)|*.*||";
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    auto chosen = platform::FileDialog(request);
    if (!chosen) return;
    if (!SaveViewSnapshot(CString(*chosen))) AfxMessageBox(kSnapshotFailed);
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

bool CWyDoc::IsAnyLineExist(bool featureLinesToo) const {
    (void)featureLinesToo;
    return false;  // the two display flags are the 2D view's, and there is no 2D view yet
}
