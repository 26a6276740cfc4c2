// The document's DXF export and the file part of its export command.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/doc/CWyDoc.h"

namespace {

// The height of the model mesh in the document's display unit, as the file's sample size.
std::string ModelHeight(qorb::ZModel& model, double meshScale, double mmPerUnit, const CString& unitName) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int i = 0; i < model.m_Model.GetVSize(); ++i) {
        const double y = model.m_Model.GetV(i).Co3d().y;
        lo = std::min(lo, y), hi = std::max(hi, y);
    }
    if (!(lo <= hi) || !(meshScale > 0) || !(mmPerUnit > 0)) return std::string();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %s", (hi - lo) / meshScale / mmPerUnit, unitName.GetString());
    return buf;
}

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\"), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

bool CWyDoc::SaveDxf(const CString& path) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    qorb::CSaveDXF dxf;
    dxf.m_Flavour = m_DxfFlavour;
    dxf.m_Scale = m_ExportScale;
    dxf.m_Unit = m_ExportUnit;
    dxf.m_MeshScale = GetMeshScale();
    std::string title = GetTitle().GetString();
    if (title.empty()) {
        const std::string p = path.GetString();
        const std::size_t slash = p.find_last_of("/\\");
        title = p.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::size_t dot = title.rfind('.');
        if (dot != std::string::npos && dot > 0) title.erase(dot);
    }
    dxf.m_StyleName = qorb::String(title.c_str());
    dxf.m_SampleSize = qorb::String(ModelHeight(*model, GetMeshScale(), GetUnitScale(), unitName).c_str());
    return dxf.Save(*model, path.GetString());
}

bool CWyDoc::ExportToFile(const CString& path) {
    const std::string ext = LowerExtension(path.GetString());
    if (ext == ".dxf") {
        CWaitCursor wait;
        return SaveDxf(path);
    }
    if (ext == ".plt") return SavePlt(path);
    return false;
}

void CWyDoc::OnFileExport() {
    m_DxfFlavour = "DXF-AAMA";
    m_ExportScale = 1.0;
    m_ExportUnit = unit;
    platform::FileDialogRequest req;
    req.open = false;
    req.title = "输出";
    req.filter = "Dxf Files (*.dxf)|*.dxf|HPGL Files (*.plt)|*.plt||";
    req.defExt = "dxf";
    req.flags = OFN_OVERWRITEPROMPT;
    const std::optional<std::string> chosen = platform::FileDialog(req);
    if (!chosen) return;
    if (!ExportToFile(CString(chosen->c_str()))) AfxMessageBox("保存数据失败!");
}

void CWyDoc::OnUpdateFileExport(CCmdUI* ui) {
    qorb::ZModel* model = GetModel();
    ui->Enable(model && !model->m_SelMeshIdxArr.empty());
}
