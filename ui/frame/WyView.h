#pragma once
// The document template's view class. The design frame never makes one: its panes hold the views.
#include "platform/ui/Frame.h"

class CWyView : public CView {
    DECLARE_DYNCREATE(CWyView)
public:
    void OnDraw(CDC* pDC) override { (void)pDC; }
};
