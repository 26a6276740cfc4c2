#pragma once
// Running the 2D view's dialogs modally and typing into them by control id; a design document with
// pieces for them to work on.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "DialogControls.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/ui/Dialog.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "ui/doc/CWyDoc.h"

namespace frametest {

// Selects the edit's text and types over it, as a user does.
inline void TypeInto(QWidget* dlg, int id, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->selectAll();
    if (*text)
        QTest::keyClicks(e, text);
    else
        QTest::keyClick(e, Qt::Key_Delete);
}

// A click near the left end of a check box or radio button, where its box is.
inline void ClickBox(QWidget* dlg, int id) {
    QWidget* w = Control(dlg, id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}

inline void Click(QWidget* dlg, int id) { QTest::mouseClick(Control(dlg, id), Qt::LeftButton); }

// Runs the dialog; f acts on it once it is up, then Escape ends it if it is still open.
inline INT_PTR RunModal(CDialog& dlg, std::function<void(QDialog*)> f) {
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        f(w);
        if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
    });
    return dlg.DoModal();
}

// A document whose design holds the pieces given, the first current and selected.
struct PieceDoc {
    CWyDoc doc;
    explicit PieceDoc(std::initializer_list<qorb::CToyMesh> pieces, double meshScale = 1.0, int unit = 1) {
        qorb::ZModel* model = doc.State().NewModel();
        for (const qorb::CToyMesh& p : pieces)
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(p));
        model->SetSelUnwrappedMeshIdx(0);
        doc.State().SetMeshScale(meshScale);
        SetUnit(unit);
    }
    void SetUnit(int unit) {
        doc.unit = unit;
        doc.unitName = unit == 0 ? "cm" : unit == 2 ? "inch" : "mm";
    }
    qorb::CToyMesh& Piece(int i = 0) { return *doc.GetModel()->GetUnwrappedMesh(i); }
};

// The piece as its design record stores it.
inline std::string Record(const qorb::CToyMesh& t) {
    qorb::CmemStream s;
    qorb::C3DScene scene;
    t.SaveWY(s, scene);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace frametest
