// A piece's outline replaced by a pattern template's, or scaled about its centre; each one
// compound undo step over the piece's lines, splines and notches.
#include <cctype>
#include <filesystem>
#include <limits>
#include <system_error>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatEditStep.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The first pattern record of the piece is rebuilt from it.
void RebuildPatternOf(qorb::ZModel& model, qorb::CToyMesh& piece) {
    for (int k = 0; k < model.GetPatternCount(); ++k)
        if (model.GetPattern(k).m_MeshId == piece.m_MeshId) {
            model.UpdateXPattern(k, &piece, true);
            return;
        }
}

}  // namespace

void CPatView::ImportPatternTemplate() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView) return;
    qorb::CToyMesh* target = model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
    if (!target) return;
    platform::FileDialogRequest request;
    request.open = true;
    request.filter = "Pattern template Files (*.ptn)|*.ptn||";
    request.title = platform::Tr("读入纸样模板");
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
    const std::optional<std::string> chosen = platform::FileDialog(request);
    if (!chosen) return;
    std::error_code error;
    const std::filesystem::path path(*chosen);
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0 || error) {
        AfxMessageBox(platform::Tr("无法打开该文件!"));
        return;
    }
    // The extension in any case: a template saved as ".PTN" is still one.
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".ptn") return;
    qorb::CToyMesh templ;
    int unusedInt = 0;
    if (!doc->LoadPatternTemplate(templ, CString(chosen->c_str()), &m_Node, unusedInt, m_dViewSize, 1.0f)) {
        AfxMessageBox(platform::Tr("无法打开该文件!"));
        return;
    }

    constexpr double kBig = std::numeric_limits<float>::max();
    double x0 = kBig, y0 = kBig, x1 = -kBig, y1 = -kBig;
    for (const qorb::CSpline& s : templ.m_SplineVarray)
        for (int i = 0; i < s.GetCtrlPtCount(); ++i) {
            const qorb::Pnt3& p = s.GetCtrlPt(i);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    const double tx = (x0 + x1) / 2, ty = (y0 + y1) / 2;
    const qorb::Pnt4 box = target->ComputeBoundingBox2D(true, false);
    const double dx = (box.x + box.z) / 2 - tx, dy = (box.y + box.w) / 2 - ty;
    for (qorb::CSpline& s : templ.m_SplineVarray)
        for (int i = 0; i < s.GetCtrlPtCount(); ++i) s.GetCtrlPt(i).x += dx, s.GetCtrlPt(i).y += dy;
    for (qorb::CLineArray2D& line : templ.m_LineArr) {
        for (qorb::Pnt4& seg : line.segments) seg.x += dx, seg.y += dy, seg.z += dx, seg.w += dy;
        for (qorb::Pnt3& p : line.divPoints) p.x += dx, p.y += dy;
    }

    _PendingUndo& pending = doc->State().m_Pending;
    pending.lines2D.push_back(target->m_LineArr);
    pending.splines2D.push_back(target->m_SplineVarray);
    pending.notches3D.push_back(target->m_Notch3D);
    pending.stagedIds.push_back(target->m_MeshId);
    pending.notches2D.push_back(target->m_Notch2D);
    target->m_SplineVarray = templ.m_SplineVarray;
    target->m_LineArr = templ.m_LineArr;
    target->m_Notch2D.clear();
    target->m_Notch3D.clear();
    pending.lines2D.push_back(target->m_LineArr);
    pending.splines2D.push_back(target->m_SplineVarray);
    pending.notches3D.push_back(target->m_Notch3D);
    pending.notches2D.push_back(target->m_Notch2D);
    qorb::cvector<int> ids, codes;
    ids.push_back(target->m_MeshId);
    for (int c : {46, 8, 53}) codes.push_back(c);
    if (modelView->GetEditEngine().RecordUndo(-1, &ids, &codes)) doc->modifyCount += 1;
    RebuildPatternOf(*model, *target);
    Render();
}

bool CPatView::AdjustPtnByScale(qorb::CToyMesh* piece, float factor) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !piece || !modelView) return true;
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    // The step clears the notch flags first: a flag an earlier edit left must not add its lists here.
    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh)) return true;
    step.StageNotches();
    step.Stage(CPatEditStep::kLines, 45);
    DocState& s = doc->State();
    const qorb::Pnt4 box = piece->ComputeBoundingBox2D(false, true);
    const double cx = (box.x + box.z) / 2, cy = (box.y + box.w) / 2;
    // One line array per spline: a piece that holds fewer gets the missing ones.
    if (piece->m_LineArr.size() < piece->m_SplineVarray.size()) piece->m_LineArr.resize(piece->m_SplineVarray.size());
    const double k = doc->GetUnitScale() * doc->GetMeshScale();
    for (size_t i = 0; i < piece->m_SplineVarray.size(); ++i) {
        qorb::CSpline& spline = piece->m_SplineVarray[i];
        for (int c = 0; c < spline.GetCtrlPtCount(); ++c) {
            qorb::Pnt3& p = spline.GetCtrlPt(c);
            p.x = cx + (p.x - cx) * factor;
            p.y = cy + (p.y - cy) * factor;
        }
        qorb::CLineArray2D line;
        piece->ConvertSpl2Lines(spline, line);
        piece->m_LineArr[i] = line;
        if (piece->UpdateMarkOnMoveLine(int(i))) s.m_bMarksChanged = true;
        if (piece->Update2DNotchOnMoveLine(int(i), k)) s.m_bNotchesChanged = true;
    }
    step.Commit();
    RebuildPatternOf(*model, *piece);
    return true;
}
