// The document's DXF export and the file part of its export command.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "sys/SysManager.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/doc/CWyDoc.h"

namespace {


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
    // The style is the toy's name and the sample size its size, as the design information holds them;
    // without a toy name the design's title stands in.
    CSysManager* sys = CSysManager::GetInstance();
    std::string title = sys->toyName.str();
    if (title.empty()) title = GetTitle().GetString();
    if (title.empty()) {
        const std::string p = path.GetString();
        const std::size_t slash = p.find_last_of("/\\");
        title = p.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::size_t dot = title.rfind('.');
        if (dot != std::string::npos && dot > 0) title.erase(dot);
    }
    dxf.m_StyleName = qorb::String(title.c_str());
    dxf.m_SampleSize = qorb::String(sys->toySize.str().c_str());
    if (m_DxfFlavour == "DXF-BASIC" && model->m_SelMeshIdxArr.empty()) return RefuseEmptyExport();
    return dxf.Save(*model, path.GetString());
}

bool CWyDoc::RefuseEmptyExport() {
    AfxMessageBox(platform::Tr("没有选中的纸样！"));
    m_bExportExplained = true;
    return false;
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
    req.title = platform::Tr("输出");
    req.filter = "Dxf Files (*.dxf)|*.dxf|HPGL Files (*.plt)|*.plt||";
    req.defExt = "dxf";
    req.flags = OFN_OVERWRITEPROMPT;
    const std::optional<std::string> chosen = platform::FileDialog(req);
    if (!chosen) return;
    m_bExportExplained = false;
    if (!ExportToFile(CString(chosen->c_str())) && !m_bExportExplained) AfxMessageBox(platform::Tr("保存数据失败!"));
}

void CWyDoc::OnUpdateFileExport(CCmdUI* ui) {
    qorb::ZModel* model = GetModel();
    ui->Enable(model && !model->m_SelMeshIdxArr.empty());
}
