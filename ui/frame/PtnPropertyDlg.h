#pragma once
// The pattern-property dialog of the 2D view (template 297), modeless: name, quantity, direction,
// material and two free texts of the design's current piece, with its two shrinkage values shown.
// The name and material lists come from the shop's lists, read when the window is created.
#include <functional>
#include <vector>

#include "platform/ui/Dialog.h"

class CWyDoc;

namespace qorb {
class CToyMesh;
}

class CPtnPropertyDlg : public CDialog {
public:
    enum { IDD = 297 };

    explicit CPtnPropertyDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { ShowWindow(SW_HIDE); }
    // Fills the fields and the controls from the design's current piece.
    void UpdateFromSelection();

    // The word of a direction ("任意" for any value but 1 and 2) and back (0 for any other text).
    static CString DirectionWord(int direction);  // in the interface language
    static int DirectionOf(const CString& word);

    CWyDoc* m_pDoc = nullptr;
    // The 2D view's redraw after OK changed the piece (set by the view that owns the dialog).
    std::function<void()> m_RedrawView;
    int m_nPiece = -1;
    CString m_strName, m_strMaterial, m_strNote1, m_strNote2;
    int m_nQuantity = 1;
    int m_nDirection = 0;
    float m_fShrinkY = 0, m_fShrinkX = 0;  // percent

private:
    qorb::CToyMesh* CurrentPiece();
};
