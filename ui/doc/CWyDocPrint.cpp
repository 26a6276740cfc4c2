// The document's printouts and plots: which pieces they take, the print job they fill, the plot file.
#include "ui/doc/CWyDoc.h"

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/ui/DC.h"
#include "platform/ui/Print.h"
#include "qorb/DxfOutKeywords.h"
#include "ui/doc/CPrint.h"
#include "ui/doc/HpglWriter.h"
#include "ui/doc/PltPlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Strokes in millimetres onto paper at the scale: y turned downwards, the top-left corner at (0, 0).
// Fills a job of ratio 1 and returns false when there is nothing to print.
bool FillJob(CPrint& job, std::vector<PlotStroke> strokes, double scale) {
    for (PlotStroke& s : strokes)
        for (PlotPoint& p : s.pts) p.x *= scale, p.y *= scale;
    double box[4];
    if (!StrokesBox(strokes, box)) return false;
    for (const PlotStroke& s : strokes) {
        if (s.pts.size() < 2) continue;
        float* xs = new float[s.pts.size()];
        float* ys = new float[s.pts.size()];
        for (size_t i = 0; i < s.pts.size(); ++i) {
            xs[i] = float(s.pts[i].x - box[0]);
            ys[i] = float(box[3] - s.pts[i].y);
        }
        job.AddPolyline(xs, ys, int(s.pts.size()));
    }
    job.SetRatio(1.0f);
    job.SetPrintArea(0, 0, float(box[2] - box[0]), float(box[3] - box[1]));
    return true;
}

} // namespace

std::vector<const qorb::CPattern*> CWyDoc::GetPrintPatterns(bool sel, bool* atPlaces) const {
    std::vector<const qorb::CPattern*> out;
    qorb::ZModel* model = GetModel();
    if (atPlaces) *atPlaces = false;
    if (!model) return out;
    auto all = [&](const qorb::cvector<qorb::CPattern>& list) {
        for (const qorb::CPattern& p : list) out.push_back(&p);
        if (atPlaces) *atPlaces = true;
    };
    if (m_bSeamChartShown && !model->m_SmctPatterns.empty()) {
        all(model->m_SmctPatterns);
    } else if (m_bLayoutShown && !model->m_LayoutPatterns.empty()) {
        all(model->m_LayoutPatterns);
    } else if (sel) {
        for (int id : m_State.m_EditPieces)
            if (const qorb::CPattern* p = model->GetPatternFromMeshID(id)) out.push_back(p);
    } else {
        for (const qorb::CPattern& p : model->m_XPatterns) {
            const qorb::CToyMesh* mesh = model->GetZMeshFromPatternID(p.m_MeshId);
            if (!mesh || model->IsLayerShow(mesh->GetUnwrappedMeshLayerId())) out.push_back(&p);
        }
    }
    return out;
}

bool CWyDoc::SavePlt(const CString& path) {
    bool atPlaces = false;
    const std::vector<const qorb::CPattern*> patterns = GetPrintPatterns(true, &atPlaces);
    if (patterns.empty()) return RefuseEmptyExport();
    return WriteHpglFile(PlotStrokesOf(patterns, !atPlaces, GetMeshScale()), path.GetString());
}

bool CWyDoc::PltPrint() {
    bool atPlaces = false;
    const std::vector<const qorb::CPattern*> patterns = GetPrintPatterns(true, &atPlaces);
    if (patterns.empty()) return false;
    return PlotToProgram(PlotStrokesOf(patterns, !atPlaces, GetMeshScale()));
}

void CWyDoc::Print(bool sel, double scale) {
    bool atPlaces = false;
    const std::vector<const qorb::CPattern*> patterns = GetPrintPatterns(sel, &atPlaces);
    CPrint job;
    if (!FillJob(job, PlotStrokesOf(patterns, !atPlaces, GetMeshScale()), scale)) return;
    job.SetCaption(GetTitle().GetString());
    job.SetBackGroundText(qorb::kPrintWatermark);
    job.m_bInches = unit == 2;
    job.m_nPaperWidth = m_nPrintPaperWidth;
    job.m_nPaperHeight = m_nPrintPaperHeight;
    job.m_psd = m_PrintSetup;
    job.m_bPortrait = !m_PrintSetup.landscape;  // only this printout takes the orientation along
    g_pCurPrint = &job;
    job.PrintPreview();
    m_PrintSetup = job.m_psd;
    g_pCurPrint = nullptr;
}

void CWyDoc::PrintLayOut() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    std::vector<const qorb::CPattern*> patterns;
    for (const qorb::CPattern& p : model->m_LayoutPatterns) patterns.push_back(&p);
    const double m = GetMeshScale() > 0 ? GetMeshScale() : 1.0;
    std::vector<PlotStroke> strokes = PlotStrokesOf(patterns, false, m);
    // The sheet's frame around the laid-out pieces.
    PlotStroke frame{1, {}};
    for (const qorb::Pnt3& q : model->m_SheetFrame)
        if (std::isfinite(q.x) && std::isfinite(q.y)) frame.pts.push_back(PlotPoint{q.x / m, q.y / m});
    if (frame.pts.size() >= 2) {
        frame.pts.push_back(frame.pts.front());
        strokes.push_back(std::move(frame));
    }
    CPrint job;
    if (!FillJob(job, std::move(strokes), 1.0)) return;
    job.SetCaption(GetTitle().GetString());
    job.SetBackGroundText(qorb::kPrintWatermark);
    job.m_bInches = unit == 2;
    job.m_nPaperWidth = m_nPrintPaperWidth;
    job.m_nPaperHeight = m_nPrintPaperHeight;
    job.m_psd = m_PrintSetup;
    g_pCurPrint = &job;
    job.PrintPreview();
    m_PrintSetup = job.m_psd;
    g_pCurPrint = nullptr;
}

void CWyDoc::PrintSeamChart() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    std::vector<const qorb::CPattern*> patterns;
    for (const qorb::CPattern& p : model->m_SmctPatterns) patterns.push_back(&p);
    CPrint job;
    if (!FillJob(job, PlotStrokesOf(patterns, false, GetMeshScale()), 1.0)) return;
    job.SetCaption(GetTitle().GetString());
    job.SetBackGroundText(qorb::kPrintWatermark);
    job.m_bInches = unit == 2;
    // The chart was laid out on the printer's pages; without a printer it was A4.
    CDC printer;
    if (!GetPrinterDc(&printer)) job.m_nPaperWidth = 21000, job.m_nPaperHeight = 29700;
    else job.m_nPaperWidth = m_nPrintPaperWidth, job.m_nPaperHeight = m_nPrintPaperHeight;
    job.m_psd = m_PrintSetup;
    g_pCurPrint = &job;
    job.PrintPreview();
    m_PrintSetup = job.m_psd;
    g_pCurPrint = nullptr;
}

void CWyDoc::OnPrintAll() {
    if (m_bLayoutShown) PrintLayOut();
    else if (m_bSeamChartShown) PrintSeamChart();
    else Print(false, 1.0);
}

void CWyDoc::OnPrintSel() { Print(true, 1.0); }

void CWyDoc::OnUpdatePrintpatternAllpattern(CCmdUI* pCmdUI) {
    qorb::ZModel* model = GetModel();
    bool on = false;
    const int n = GetUnwrappedMeshSize();
    for (int i = 0; model && i + 1 < n && !on; ++i)
        if (const qorb::CToyMesh* mesh = GetUnwrappedMesh(i)) on = model->IsLayerShow(mesh->GetUnwrappedMeshLayerId());
    pCmdUI->Enable(on);
}

void CWyDoc::OnUpdatePrintSel(CCmdUI* pCmdUI) { pCmdUI->Enable(GetModel() && !m_State.m_EditPieces.empty()); }

void CWyDoc::OnUpdatePltPrint(CCmdUI* pCmdUI) {
    qorb::ZModel* model = GetModel();
    const bool chart = m_bSeamChartShown && model && !model->m_SmctPatterns.empty();
    pCmdUI->Enable(model && GetUnwrappedMeshSize() > 1 && (chart || !m_State.m_EditPieces.empty()));
}

bool CWyDoc::GetPrinterDc(CDC* pDC) const { return pDC && GetDefaultPrinterDC(pDC); }
