#pragma once
// The colour list of the text dialog: a drop-down of eight named colours and "自定义", which opens the
// colour dialog. Each entry is drawn by the control (a swatch and the name); its face shows the chosen
// entry inside a thin 3D frame, raised while the mouse is over the control.
#include <memory>
#include <vector>

#include "platform/Resources.h"
#include "platform/ui/Dialog.h"

class CColorComboBox : public CComboBox {
public:
    struct Entry {
        int index = -1;  // what the control answered when the entry was added
        COLORREF color = 0;
        const char* name = nullptr;
    };
    static constexpr UINT_PTR kHoverTimer = 888;
    static constexpr const char* kCustomName = platform::TrNoop("自定义");

    CColorComboBox();
    ~CColorComboBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);

    void AddColorItems();
    Entry* GetItemRecord(int i);
    COLORREF GetSelectedColor();
    void PaintCurrentItem();
    void ChooseCustomColor();

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    COLORREF m_crCustom = RGB(213, 233, 249);
    bool m_bHover = false;
    int m_cxSwatch = 16, m_cySwatch = 16;
    COLORREF m_crCurrent = 0;

protected:
    bool HandleEvent(QEvent* event) override;

private:
    // The entries' drawing in the drop-down goes through DrawItem and MeasureItem.
    void TakeOverDrawing();
    // The swatch and the name of entry i in rect, as the entries and the face show them.
    void DrawEntry(CDC& dc, int i, const RECT& rect);

    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_bDrawing = false;
};
