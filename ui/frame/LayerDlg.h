#pragma once
// The layer dialog ("设置层"), modeless, opened by the 3D view's layer command: the layers in a list
// of four columns (name, lock, shown, colour), the current layer, new, rename, delete, show, hide and
// colour. Its records are working copies of the design's, written back as soon as they change (all
// but the default layer, which OK writes, and the lock flags, which are the dialog's alone). It
// deletes itself when its window is destroyed. New names come from CSimpleTextInput.
#include "platform/ui/Dialog.h"
#include "qorb/String.h"
#include "qorb/cvector.h"
#include "ui/frame/XListCtrl.h"
#include "ui/frame/XPStyleButtonST.h"

class CModelView;
class CWyDoc;

namespace qorb {
class ZModel;
}

class CLayerDlg : public CDialog {
public:
    enum { IDD = 113 };
    static constexpr int kMaxLayers = 12;

    explicit CLayerDlg(CModelView* pView);

    // The design model's records: shown flags, current layer, count, next default number (count
    // minus 1), colours, names and the default layer.
    void TakeModelRecords();
    // The model's colours again (the dialog existed already).
    void TakeModelColors();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnMove(int x, int y) override;
    void PostNcDestroy() override;

    // ---- handlers ----
    void OnNewLayer();
    void OnDeleteLayer();
    void OnSelchangeLayerAction();
    void OnCloseupCurrentLayer();
    void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);

    // ---- operations ----
    void FillLayerList();
    void SetLayerRow(int i, bool shown, unsigned long color, const qorb::String& name, bool locked);
    void ShowLayer(int i);
    void HideLayer(int i);
    void LockLayer(int i);
    void UnlockLayer(int i);
    void SetLayerColor(int i, unsigned long color);
    void SelectLayer(int i);
    void RenameLayer(int row);
    bool SwapLayers(int a, int b);
    void RemoveLayer(int i);
    // "层 %d" unless the dialog holds one name per layer.
    CString DisplayName(int i) const;

    int m_nLayerCount = 1;
    int m_nCurLayer = 0;
    qorb::cvector<bool> m_LockFlags;
    qorb::cvector<bool> m_ShowFlags;
    qorb::cvector<unsigned long> m_Colors;
    qorb::cvector<qorb::String> m_Names;
    int m_nDefaultLayer = 0;
    double m_dNextDefaultNumber = 0;
    CXListCtrl m_List;
    CModelView* m_pView;
    CXPStyleButtonST m_btnUp, m_btnDown, m_btnOK, m_btnNew, m_btnDelete;
    CString m_strCurLayerName;

private:
    CWyDoc* Doc() const;
    qorb::ZModel* Model() const;
    void WriteBack();
    void MarkChanged();
    void Redraw();
    void FillCurrentCombo();
    // The name cell's colours: current row, default layer or any other.
    void ColorNameCell(int row);
    void SetRowCells(int i);
    // The columns widened where the interface language's texts need more than the template's widths.
    void FitColumnsToTexts();
    // "Layer: " and the current name in pane 1 of the frame's status bar.
    void ShowLayerStatus();
    // What a changed layer order asks: the engine's history starts again, tools and drawing end, no
    // piece stays selected.
    void AfterLayerOrderChange();
    void SetCurrentLayer(int i, bool recolour);

    // Above 0 while an action goes over all layers: their redraws wait for one at the end.
    int m_nRedrawHold = 0;
    bool m_bRedrawHeld = false;

    DECLARE_MESSAGE_MAP()
};
