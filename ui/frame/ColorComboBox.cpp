#include "ui/frame/ColorComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "platform/ui/DC.h"

#include <string_view>

namespace {

struct NamedColor {
    const char* name;
    COLORREF color;
};

// The list's entries in their order; the last one takes the control's custom colour.
const NamedColor kNamedColors[] = {
    {platform::TrNoop("黑色"), RGB(0, 0, 0)},         {platform::TrNoop("红色"), RGB(255, 0, 0)},
    {platform::TrNoop("绿色"), RGB(0, 255, 0)},       {platform::TrNoop("蓝色"), RGB(0, 0, 255)},
    {platform::TrNoop("黄色"), RGB(255, 255, 0)},     {platform::TrNoop("紫色"), RGB(255, 0, 255)},
    {platform::TrNoop("青色"), RGB(0, 255, 255)},     {platform::TrNoop("白色"), RGB(255, 255, 255)},
    {CColorComboBox::kCustomName, 0},
};

const COLORREF kHighlight = RGB(255, 255, 255), kShadow = RGB(160, 160, 160);

// The 3D edge of one pixel: raised shows light above and left, sunken the other way round.
void Edge(CDC& dc, const RECT& r, bool raised) {
    dc.Draw3dRect(r.left, r.top, r.right - r.left, r.bottom - r.top, raised ? kHighlight : kShadow,
                  raised ? kShadow : kHighlight);
}

// Draws and measures the entries of the drop-down through the control's owner-draw handlers.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(CColorComboBox* owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The list's own background; no selection highlight and no focus rectangle.
        painter->fillRect(option.rect, option.palette.base());
        CDC dc;
        dc.AttachPainter(painter, painter->device());
        DRAWITEMSTRUCT dis;
        dis.CtlID = m_owner->GetDlgCtrlID();
        dis.itemID = UINT(index.row());
        dis.hwndItem = m_owner;
        dis.hDC = &dc;
        dis.rcItem = CRect(option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1);
        m_owner->DrawItem(&dis);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        MEASUREITEMSTRUCT mis;
        mis.CtlID = m_owner->GetDlgCtrlID();
        mis.itemID = UINT(index.row());
        m_owner->MeasureItem(&mis);
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), int(mis.itemHeight));
    }

private:
    CColorComboBox* m_owner;
};

} // namespace

CColorComboBox::CColorComboBox() {
    if (qApp) {
        const int icon = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        if (icon > 0) m_cxSwatch = m_cySwatch = icon;
    }
}

CColorComboBox::~CColorComboBox() = default;

BOOL CColorComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    auto* c = new QComboBox(pParentWnd ? pParentWnd->GetSafeWidget() : nullptr);
    c->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    Attach(c, true);
    SetDlgCtrlID(nID);
    c->setVisible(dwStyle & WS_VISIBLE);
    // The default GUI font.
    c->setFont(QApplication::font());
    c->update();
    TakeOverDrawing();
    return TRUE;
}

void CColorComboBox::TakeOverDrawing() {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c || m_bDrawing) return;
    m_bDrawing = true;
    c->setItemDelegate(new OwnerDrawDelegate(this, c));
    c->setMouseTracking(true);  // moves without a button pressed start the hover timer
}

void CColorComboBox::AddColorItems() {
    TakeOverDrawing();
    for (const NamedColor& nc : kNamedColors) {
        auto e = std::make_unique<Entry>();
        e->index = AddString(platform::Tr(nc.name));
        e->color = std::string_view(nc.name) == kCustomName ? m_crCustom : nc.color;
        e->name = nc.name;
        m_entries.push_back(std::move(e));
    }
    m_crCurrent = m_entries.front()->color;
}

CColorComboBox::Entry* CColorComboBox::GetItemRecord(int i) {
    return i >= 0 && std::size_t(i) < m_entries.size() ? m_entries[std::size_t(i)].get() : nullptr;
}

COLORREF CColorComboBox::GetSelectedColor() {
    if (Entry* e = GetItemRecord(GetCurSel())) m_crCurrent = e->color;
    return m_crCurrent;
}

void CColorComboBox::DrawEntry(CDC& dc, int i, const RECT& r) {
    Entry* e = GetItemRecord(i);
    if (!e) return;
    const int top = r.top + (r.bottom - r.top - m_cySwatch) / 2;
    const CRect swatch(r.left, top, r.left + m_cxSwatch, top + m_cySwatch);
    dc.FillSolidRect(&swatch, e->color);
    Edge(dc, swatch, true);
    CRect text(swatch.right + 5, swatch.top, r.right, r.bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(platform::Tr(e->name), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !dis->hDC) return;
    DrawEntry(*dis->hDC, int(dis->itemID), dis->rcItem);
}

void CColorComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (mis) mis->itemHeight = UINT(m_cySwatch + 5);
}

// Every pair is equal, so entries keep the order they were added in.
int CColorComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }

void CColorComboBox::PaintCurrentItem() {
    Entry* e = GetItemRecord(GetCurSel());
    if (!e || !m_pWidget) return;
    m_crCurrent = e->color;
    m_pWidget->repaint();
}

void CColorComboBox::ChooseCustomColor() {
    Entry* e = GetItemRecord(GetCurSel());
    if (!e || std::string_view(e->name) != kCustomName) return;
    platform::ColorRequest request;
    request.initial = RGB(255, 0, 0);
    request.fullOpen = true;
    const std::optional<COLORREF> chosen = platform::ChooseColor(request);
    if (!chosen) return;
    m_crCurrent = *chosen;
    e->color = *chosen;
    m_crCustom = *chosen;
    Invalidate();
}

void CColorComboBox::OnPaint() {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c) return;
    // The control's own look off screen first, its face drawn by the owner, then copied at once.
    QPixmap buffer(c->size());
    buffer.fill(c->palette().color(QPalette::Window));
    {
        QStylePainter sp(&buffer, c);
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = true;
        sp.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        CDC dc;
        dc.AttachPainter(&sp, &buffer);
        DrawEntry(dc, GetCurSel(), CRect(field.left(), field.top(), field.right() + 1, field.bottom() + 1));
    }
    QPainter p(c);
    p.drawPixmap(0, 0, buffer);
    CDC dc;
    dc.AttachPainter(&p, c);
    Edge(dc, CRect(0, 0, c->width(), c->height()), m_bHover);
}

BOOL CColorComboBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CColorComboBox::OnMouseMove(UINT, CPoint) {
    m_bHover = true;
    SetTimer(kHoverTimer, 100);
}

void CColorComboBox::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kHoverTimer || !IsWindowEnabled()) return;
    CRect r;
    GetWindowRect(&r);
    const QPoint at = QCursor::pos();
    if (!r.PtInRect(CPoint(at.x(), at.y()))) {
        m_bHover = false;
        KillTimer(kHoverTimer);
    }
}

bool CColorComboBox::HandleEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        OnPaint();
        return true;
    }
    return CComboBox::HandleEvent(event);
}
