#pragma once
// Toolbars with 32 x 32 full-colour button images. The resting image is a lightened form of the
// bitmap, the full-colour one shows under the mouse, and disabled buttons show a greyed form (or a
// bitmap of their own). The bar paints its surface in the button face colour with the style's gripper.
#include "platform/ui/Bitmap.h"
#include "platform/ui/Frame.h"

#include <memory>

class QObject;
class CToolBar24;

// Keeps a floating bar that is dragged to the right edge of the screen within reach: its left edge
// never passes the screen width minus 10 pixels (the drag itself is the window system's).
class MyDockContext {
public:
    explicit MyDockContext(CToolBar24* pBar);
    ~MyDockContext();
    MyDockContext(const MyDockContext&) = delete;
    MyDockContext& operator=(const MyDockContext&) = delete;

    // The rectangle moved so that its left edge is at most screenWidth - 10, its width kept.
    static CRect KeepOnScreen(const CRect& rect, int screenWidth);

private:
    std::unique_ptr<QObject> m_filter;
};

class CToolBar24 : public CToolBar {
    DECLARE_DYNAMIC(CToolBar24)
public:
    CToolBar24();
    ~CToolBar24() override;

    // All three image lists from one bitmap: hot as it is, disabled greyed, normal lightened.
    void SetFullColorImage(UINT nIDBitmap, COLORREF crMask);
    // Hot and normal images from the first bitmap, disabled images from the second as it is.
    void SetFullColorImage(UINT nIDBitmap, UINT nIDDisabledBitmap, COLORREF crMask);
    // The sides the bar may dock on (CBRS_ALIGN_*), dragged through its own dock context.
    void EnableDocking(DWORD dwDockStyle);
    MyDockContext* GetDockContext() const { return m_pDockContext.get(); }

    // The bar has no frame outside its client area here: its borders and gripper are painted with it.
    void EraseNonClient();
    virtual void DoPaint(CDC* pDC);
    virtual void DrawGripper(CDC* pDC, const CRect& rect);

    const CImageList& GetHotImages() const { return m_ilHot; }
    const CImageList& GetDisabledImages() const { return m_ilDisabled; }
    const CImageList& GetNormalImages() const { return m_ilNormal; }

protected:
    bool HandleEvent(QEvent* event) override;
    // The gripper's rectangle in the bar (empty when the bar cannot move).
    CRect GripperRect() const;

    CImageList m_ilHot;
    CImageList m_ilDisabled;
    CImageList m_ilNormal;
    CBitmap m_bitmap;
    CEnBitmap m_bmpDisabled;
    CEnBitmap m_bmpNormal;
    std::unique_ptr<MyDockContext> m_pDockContext;

private:
    void MakeList(CImageList& list, const CBitmap& bitmap, COLORREF crMask);
};
