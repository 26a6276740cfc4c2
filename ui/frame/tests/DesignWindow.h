#pragma once
// A main window with its status bar and design windows made as the document template makes them:
// each over its own document, with a context that names it.
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/frame/X3DBiSplitterWnd.h"

#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "sys/SysManager.h"
#include "sys/ui/ProgStatusBar.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace frametest {

// A square pattern piece of side a centred at (cx, cy): four outline segments and four spline points.
inline qorb::CPattern Square(int id, double cx, double cy, double a) {
    qorb::CPattern p;
    p.m_MeshId = id;
    qorb::CLineArray2D line;
    const double h = a / 2;
    const qorb::Pnt3 c[4] = {{cx - h, cy - h, 0}, {cx + h, cy - h, 0}, {cx + h, cy + h, 0}, {cx - h, cy + h, 0}};
    qorb::CSpline spline;
    for (int k = 0; k < 4; ++k) {
        const qorb::Pnt3& s = c[k];
        const qorb::Pnt3& e = c[(k + 1) % 4];
        line.segments.push_back(qorb::Pnt4(s.x, s.y, e.x, e.y));
        spline.AddCtrlPt(s);
    }
    p.m_LineArr.push_back(line);
    p.m_SplineVarray.push_back(spline);
    return p;
}

// A new model for doc with the given pieces: a flattened piece of the same id for each pattern,
// before the model's trailing work piece.
inline qorb::ZModel* ModelOf(CWyDoc& doc, const std::vector<qorb::CPattern>& patterns) {
    qorb::ZModel* model = doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
    for (qorb::CPattern p : patterns) {
        auto* piece = new qorb::CToyMesh;
        piece->m_MeshId = p.m_MeshId;
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
        model->AddXPattern(p);
    }
    return model;
}

struct MainWindow {
    CWinApp app{"Corvane"};
    CMDIFrameWnd main;
    CProgStatusBar status;
    MainWindow(int w = 1000, int h = 800) : width(w), height(h) {
        CSysManager::GetInstance()->hostCheck = CSysManager::kHostCheckValue;
        main.LoadFrame(0);
        app.m_pMainWnd = &main;
        status.Create(&main);
        main.GetSafeWidget()->resize(w, h);
        main.ShowWindow(SW_SHOW);
    }
    // Frameless in the screen's corner, so a grab of the root window shows it whole (Xvfb).
    QWidget* PinToScreenCorner() {
        QWidget* top = main.GetSafeWidget();
        top->setWindowFlag(Qt::FramelessWindowHint);
        top->setGeometry(0, 0, width, height);
        main.ShowWindow(SW_SHOW);
        return top;
    }
    int width, height;
    ~MainWindow() { app.m_pMainWnd = nullptr; }
};

// One design window with its document (the frame goes first).
struct Design {
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    std::unique_ptr<CWyFrame> frame = std::make_unique<CWyFrame>();
    bool ok = false;
    explicit Design(MainWindow& mw) {
        CCreateContext ctx;
        ctx.m_pCurrentDoc = doc.get();
        ok = frame->LoadFrame(146, 0, &mw.main, &ctx) != FALSE;
    }
    ~Design() {
        if (frame) frame->DestroyWindow();
        frame.reset();
        doc.reset();
    }
    CLayoutView* layout() const { return frame->m_pLayoutView; }
    qorb::ZModel* Model(const std::vector<qorb::CPattern>& patterns) { return ModelOf(*doc, patterns); }
};

} // namespace frametest
