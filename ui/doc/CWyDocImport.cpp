// Import of meshes and exchange scenes into the document.
#include <algorithm>
#include <cmath>
#include <memory>

#include "model/ZModel.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/CWyDoc.h"

namespace {

constexpr const char* kReadFailed = platform::TrNoop("读入数据失败!");
// Half the side of the window the mesh is fitted into when no view has given its corners.
constexpr double kDefaultHalfWindow = 400.0;
constexpr double kFitShare = 0.88;

}  // namespace

bool CWyDoc::ImportFile(CString path) {
    const std::string ext = platform::PathLowerExtension(path.str());
    auto model = std::make_unique<qorb::ZModel>();
    auto scene = std::make_unique<qorb::C3DScene>();
    if (ext == ".obj") {
        if (!CDataIO::GetInstance()->ReadObj(path, model->Get3DMesh())) return false;
    } else if (ext == ".kq") {
        lumvane::ExchangeScene kq;
        // The exchange paint takes its first image from the scene's texture 0 and adds the others.
        scene->CreateTexture();
        if (!CDataIO::GetInstance()->ReadKQ(path, *scene, kq)) return false;
        // Only the model mesh becomes part of the design: the exchange pieces carry no 2D pattern.
        model->Get3DMesh() = std::move(kq.meshes.front());
    } else {
        AfxMessageBox(platform::Tr(kReadFailed));
        return false;
    }

    // The file read: from here the new design replaces the old one.
    m_State.ResetDesign();
    m_pScene = std::move(scene);
    m_State.AdoptModel(std::move(model))->MakeBorderLine(0, 0, 0);
    SetMeshScale();
    docValue = m_State.m_SeamWidth;
    ClearModify();
    // The imported design exists in no design file yet: closing it or opening another asks first.
    m_State.m_bChanged = 1;
    BindViewsToDesign();
    UpdateAllViews(nullptr);
    ShowArrivedDesign(false);
    return true;
}

bool CWyDoc::ImportFile() {
    platform::FileDialogRequest request;
    request.open = true;
    request.filter = "OBJ Files (*.obj)|*.obj|KQ Files (*.kq)|*.kq||";
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    auto chosen = platform::FileDialog(request);
    if (!chosen) return false;
    return ImportFile(CString(*chosen));
}

void CWyDoc::SetMeshScale() {
    qorb::ZModel* model = m_State.m_pModel;
    if (!model || model->Get3DMesh().GetVSize() == 0) return;
    if (m_pModelViewHooks) m_pModelViewHooks->FitViewToScale();
    qorb::CToyMesh& mesh = model->Get3DMesh();
    qorb::Pnt3 hi, lo;
    mesh.GetRect3D(hi, lo);
    double cw = std::fabs(m_State.m_ViewCorner[1].x - m_State.m_ViewCorner[0].x);
    double ch = std::fabs(m_State.m_ViewCorner[1].y - m_State.m_ViewCorner[0].y);
    if (!(cw > 0 && ch > 0)) cw = ch = 2 * kDefaultHalfWindow;
    // A box flat in one direction is fitted by the other; a mesh of one point keeps its size.
    const double bw = hi.x - lo.x, bh = hi.y - lo.y;
    double ratio = 0;
    if (bw > 0 && bh > 0) ratio = std::min(cw / bw, ch / bh);
    else if (bw > 0) ratio = cw / bw;
    else if (bh > 0) ratio = ch / bh;
    const double s = kFitShare * ratio;
    if (!(s > 0) || !std::isfinite(s)) return;
    for (int i = 0; i < mesh.GetVSize(); ++i) mesh.GetV(i).Co3d() *= s;
    mesh.MarkGeometryChanged();
    mesh.ResetRect();
    mesh.ResetCentre();
    mesh.m_box3DValid = false;
    m_State.SetMeshScale(m_State.m_MeshScale * s);
}
