#pragma once
// The shrinkage dialog of the 2D view (template 309), modal: a material of the material list, or a
// new one typed in, with its shrinkage along the pattern's Y and X axes in percent, applied to the
// selected pieces or to all. On OK the material list is brought up to date on disk.
#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"
#include "ui/frame/DataLists.h"

class CShrinkageDlg : public CDialog {
public:
    enum { IDD = 309 };
    static constexpr float kMaxShrinkage = 20;  // percent

    explicit CShrinkageDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSelchangeMaterial();
    void OnSelected() { m_nScope = 0; }
    void OnAll() { m_nScope = 1; }

    CString m_strMaterial;
    float m_fShrinkY = 0, m_fShrinkX = 0;  // percent
    int m_nScope = 0;                      // 0 the selected pieces, 1 all pieces
    CMaterialList m_List;

private:
    CSuperEdit m_editY, m_editX;

    DECLARE_MESSAGE_MAP()
};
