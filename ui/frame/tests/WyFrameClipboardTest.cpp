// Ctrl+C and Ctrl+V pressed as a user presses them, over the 3D pane of a design window: the frame
// copies the selected cut line and pastes it into the current layer.
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "DesignWindow.h"
#include "platform/KeyState.h"
#include "ui/view3d/ModelView.h"

namespace {

// An 80 by 80 square in the z = 0 plane, split along the diagonal from vertex 0 to vertex 2: face
// 0 holds the points with y below x, face 1 those with y above x.
void AddTriangleMesh(qorb::ZBaseMesh& mesh) {
    const qorb::Pnt3 pts[4] = {{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}, {-40, 40, 0}};
    for (const qorb::Pnt3& p : pts) {
        qorb::ZVert v;
        v.Co3d() = p;
        mesh.SetV(v);
    }
    qorb::ZFace a, b;
    a.SetVertex(0, 1, 2);
    b.SetVertex(0, 2, 3);
    mesh.SetF(a);
    mesh.SetF(b);
    mesh.CreateEdgeInfoOfMesh();
    mesh.ComputeNormals(true, true);
}

// sendEvent runs the handlers before it returns, so a test can check the result on the next line,
// and the event may live on the stack.
void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(type, key, mods);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(WyFrameClipboard, CtrlCAndCtrlVCopyAndPasteTheSelectedLine) {
    frametest::MainWindow mw;
    frametest::Design d(mw);
    ASSERT_TRUE(d.ok);
    qorb::ZModel* model = d.doc->State().AdoptModel(std::make_unique<qorb::ZModel>());
    AddTriangleMesh(model->Get3DMesh());
    model->AddLayer();
    qorb::C3DLine line;
    // The start (10, -30) lies in face 0 and the end (-20, 30) in face 1, so the line crosses the
    // shared diagonal.
    ASSERT_TRUE(line.Create(&model->Get3DMesh(), 0, qorb::Pnt3(10, -30, 0), 1, qorb::Pnt3(-20, 30, 0),
                            qorb::Pnt3(1, 0.5, 0).Normalize(), qorb::C3DLine::kCuttingLine, 0));
    line.id = model->GetCutLine().GetNewId();
    line.layer = 0;
    model->GetCutLine().AddCLine(line);
    d.doc->BindViewsToDesign();
    d.frame->ActivateModelPane();
    ASSERT_TRUE(d.frame->IsModelPaneActive());
    CModelView& view = *d.frame->m_pModelView;
    // Selection is by index: 0 is the one line added above.
    view.GetEditEngine().m_selCLines.push_back(0);
    QWidget* w = view.GetSafeWidget();

    Key(w, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Key(w, QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    Key(w, QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(view.m_ClipLines.size(), 1u);
    // The layer changes between copy and paste, so a pasted line that kept its source's layer 0
    // would fail below.
    d.doc->SetCurLayerId(1);
    Key(w, QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    Key(w, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    Key(w, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    ASSERT_EQ(model->GetCutLine().GetCLineSize(), 2u);
    const qorb::C3DLine& pasted = model->GetCutLine().GetCLine(1);
    EXPECT_EQ(pasted.layer, 1);
    EXPECT_NE(pasted.id, line.id);
    // Without Ctrl the letters reach nothing of the clipboard.
    Key(w, QEvent::KeyPress, Qt::Key_V, Qt::NoModifier);
    EXPECT_EQ(model->GetCutLine().GetCLineSize(), 2u);
    // The key state is static and outlives this test, so it is cleared for the next one.
    platform::KeyState::Reset();
}
