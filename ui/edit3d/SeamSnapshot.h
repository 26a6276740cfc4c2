#pragma once
// The seams of a design as an edit found them: the network, the fit splines and the pending change
// set. An edit made of several steps puts all three back when a later step fails, so that the
// records of its earlier steps do not outlive them.
#include "core/lines/CSeamLine.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocState.h"

struct CSeamSnapshot {
    qorb::CSeamLine net;
    qorb::cvector<qorb::C3DSpline> splines;
    _CutlineSet pending;

    explicit CSeamSnapshot(CWyDoc& doc)
        : net(doc.GetModel()->GetCutLine()),
          splines(doc.GetModel()->Get3DSplineArray()),
          pending(doc.State().m_Pending.cutlines) {}
    // The model's backup network becomes the restored one as well.
    void Restore(CWyDoc& doc) const {
        qorb::ZModel& model = *doc.GetModel();
        model.GetCutLine() = net;
        model.BackupCutlines();
        model.Get3DSplineArray() = splines;
        doc.State().m_Pending.cutlines = pending;
    }
};
