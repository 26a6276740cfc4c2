#pragma once
// The light settings dialog ("灯光设置"), modeless: the 3D view's lights by name with their colours,
// position, cone angle and switch. It edits a copy; Apply hands the whole list to the view.
#include "platform/ui/Dialog.h"
#include "qorb/cvector.h"
#include "render/LightSource.h"
#include "sys/ui/SuperEdit.h"

class CModelView;

class CLightSettingDlg : public CDialog {
public:
    enum { IDD = 219 };
    explicit CLightSettingDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelChange();
    void OnAmbient() { ChooseColor(0); }
    void OnDiffuse() { ChooseColor(1); }
    void OnSpecular() { ChooseColor(2); }
    void OnSwitch();
    void OnAdd();
    void OnDelete();
    void OnApply();
    void RefreshControls();

    qorb::cvector<_LightSource> m_Lights;
    CModelView* m_pView = nullptr;
    // How many lights OpenGL can hold (GL_MAX_LIGHTS of the view's context): Add stops there.
    int m_nMaxLights = 8;
    float m_fX = 0, m_fY = 0, m_fZ = 0, m_fAngle = 180;

private:
    int Selected() const;
    void ChooseColor(int which);
    void PaintSwatches();

    CComboBox m_List;
    CSuperEdit m_EditX, m_EditY, m_EditZ, m_EditAngle;

    DECLARE_MESSAGE_MAP()
};
