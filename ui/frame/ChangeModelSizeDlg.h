#pragma once
// The model size dialog ("设置模型的尺寸"), modal: the model's height, width and thickness with its
// volume and area, and the sizes wanted. Apply asks the computation service for the factors and
// resizes the design; the dialog stays open until closed. Sizes are in the display unit.
#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CModelView;
class CSysManager;

class CChangeModelSizeDlg : public CDialog {
public:
    enum { IDD = 578 };
    CChangeModelSizeDlg() : CDialog(IDD, nullptr) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}  // Enter neither applies nor closes
    void OnApply();
    void OnKeepRatio();
    void OnChangeHeight() { OnChangeSize(0); }
    void OnChangeWidth() { OnChangeSize(1); }
    void OnChangeThickness() { OnChangeSize(2); }

    // The largest size accepted, fifty metres in the display unit.
    float Limit() const;
    // A service answer as factors: four finite values in (0, 1000] that are not just the request
    // given back; false otherwise.
    static bool IsAnswer(const float* answer, const float* request);

    CModelView* m_pView = nullptr;
    CSysManager* m_pSysManager = nullptr;
    int m_nUnit = 0;
    int m_nPrecision = 2;
    CString m_strFormat = "%.2f";
    // Height (Y), width (X), thickness (Z): current and wanted, display units.
    double m_dCurrent[3] = {0, 0, 0};
    double m_dNew[3] = {0, 0, 0};
    double m_dVolume = 0, m_dArea = 0;
    int m_bKeepRatio = 1;

private:
    void OnChangeSize(int k);
    void ShowFigures();
    void WriteEdits();
    // The current sizes, volume and area measured on the model again.
    void Measure();

    CSuperEdit m_Edits[3];
    bool m_bWriting = false;

    DECLARE_MESSAGE_MAP()
};
