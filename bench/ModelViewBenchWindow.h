#pragma once
// A design window of 1000 x 800 offscreen pixels whose 3D view shows a mesh as the model mesh, seen
// from the front; optionally the mesh is also the design's one piece.
#include <QWidget>

#include <memory>

#include "model/ZModel.h"
#include "platform/ui/Frame.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

struct ModelViewBenchWindow {
    CWyDoc doc;
    CFrameWnd frame;
    CModelView* view = nullptr;
    bool ok = false;  // the view has an OpenGL context

    explicit ModelViewBenchWindow(const qorb::CToyMesh& mesh, bool alsoPiece = false) {
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CModelView);
        ctx.m_pCurrentDoc = &doc;
        frame.LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &ctx);
        view = dynamic_cast<CModelView*>(frame.GetDescendantWindow(AFX_IDW_PANE_FIRST));
        if (!view) return;
        frame.GetSafeWidget()->resize(1000, 800);
        frame.ShowWindow(SW_SHOW);
        frame.RecalcLayout();
        frame.InitialUpdateFrame(&doc, TRUE);
        doc.m_pModelView = view;
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(mesh);
        if (alsoPiece) model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(mesh));
        doc.State().AdoptModel(std::move(model));
        doc.BindViewsToDesign();
        view->SetStandardView(0);
        view->ZoomToModel();
        ok = view->GetGL().Initialized() != 0;
    }
    ~ModelViewBenchWindow() { doc.m_pModelView = nullptr; }
};
