// Resizing the design: the model's own scaling, then the lists laid out for the old size are
// emptied and the views fit the model again.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"

namespace {

void AfterResize(CWyDoc& doc, qorb::ZModel& model) {
    model.m_SmctPatterns.clear();
    model.m_bHasSmctPatterns = false;
    model.m_LayoutPatterns.clear();
    model.m_bLayoutInitialized = false;
    doc.State().m_bChanged = 1;
    if (doc.m_pModelViewHooks) doc.m_pModelViewHooks->ZoomToModel();
}

}  // namespace

bool CWyDoc::ChangeModelSize(double f) {
    qorb::ZModel* model = GetModel();
    if (!model || !model->ScaleDesign(f)) return false;
    AfterResize(*this, *model);
    return true;
}

bool CWyDoc::ChangeModelSize(double fx, double fy, double fz) {
    qorb::ZModel* model = GetModel();
    if (!model || !model->ScaleModel(fx, fy, fz)) return false;
    AfterResize(*this, *model);
    return true;
}
