// Text labels on the pieces of the sample design in a real offscreen 2D view: the label hit test.
#include "PatItemsFixture.h"

#include "core/pattern/C2DText.h"

using view2dtest::PatItems;

namespace {

LOGFONTA Font(LONG height = -12) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = GB2312_CHARSET;
    qorb::C2DText::SetFaceName(f, "WenQuanYi Zen Hei");
    return f;
}

class PatTexts : public PatItems {
protected:
    qorb::C2DText& AddLabel(int piece, const qorb::Pnt3& at, const char* text = "前片") {
        qorb::CToyMesh& p = Piece(piece);
        p.m_Texts.push_back(qorb::C2DText(CString(text), at, Font(), p.m_MeshId, 0.0, 0.0, 45.0, 0x0000FF));
        return p.m_Texts[p.m_Texts.size() - 1];
    }
    // Builds and draws every label as the view draws them, so each has its box.
    void DrawLabels() {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        for (int i = 0; i < Pieces(); ++i)
            for (qorb::C2DText& t : Piece(i).m_Texts) {
                t.GenListsForFonts();
                t.Display(45.0, false);
            }
        w.view->GetGL().EndScene();
    }
};

TEST_F(PatTexts, PickTextAtCursorSelectsTheLabelsUnderTheCursorAndKeepsTheFirstPoint) {
    for (int i = 0; i < Pieces(); ++i) Piece(i).m_Texts.clear();
    EXPECT_FALSE(E().PickTextAtCursor(At(Middle(0))));
    const qorb::Pnt3 a = Middle(0), b = Middle(1);
    AddLabel(0, a);
    AddLabel(1, b);
    DrawLabels();
    const qorb::C2DText& la = Piece(0).m_Texts[0];
    ASSERT_GT(la.GetWidth(), 0.0);
    // A point inside the first label's box: a fifth of its width along, half its height up.
    const qorb::Pnt3 inside = a + qorb::Pnt3(la.GetWidth() * la.GetScale() * 0.2, la.GetHeight() * la.GetScale() * 0.5, 0);
    const CPoint at = At(inside);
    ASSERT_TRUE(E().PickTextAtCursor(at));
    EXPECT_TRUE(Piece(0).m_Texts[0].GetSelected());
    EXPECT_FALSE(Piece(1).m_Texts[0].GetSelected());
    const qorb::Pnt3 cursor = ModelOf(at);
    EXPECT_NEAR(w.view->textDragPoint.x, cursor.x, 1e-9);
    EXPECT_NEAR(w.view->textDragPoint.y, cursor.y, 1e-9);
    // Below the box: no hit, and the earlier selection goes.
    EXPECT_FALSE(E().PickTextAtCursor(At(a - qorb::Pnt3(0, la.GetHeight() * la.GetScale(), 0))));
    EXPECT_FALSE(Piece(0).m_Texts[0].GetSelected());
    // A label on a hidden layer is not hit.
    qorb::cvector<bool> shown = M().GetIsLayerShowArray();
    const int layer = Piece(0).GetUnwrappedMeshLayerId();
    if (int(shown.size()) <= layer) shown.resize(layer + 1, true);
    shown[layer] = false;
    M().SetIsLayerShowArray(&shown);
    if (Piece(1).GetUnwrappedMeshLayerId() != layer) EXPECT_FALSE(E().PickTextAtCursor(at));
}

} // namespace
