// The layer dialog and its name entry.
#include "ui/frame/LayerDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "model/LayerEdits.h"
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "ui/view2d/PatView.h"
#include "platform/Prompt.h"
#include "platform/ui/Frame.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/SimpleTextInput.h"
#include "ui/frame/WyFrame.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr int kListId = 128, kCurrentNameId = 277, kActionsId = 131, kLayerComboId = 126;
constexpr COLORREF kCurText = RGB(255, 255, 255), kCurDefaultText = RGB(255, 255, 0), kCurBack = RGB(0, 0, 96);
constexpr COLORREF kText = RGB(0, 0, 0), kDefaultText = RGB(255, 0, 0), kBack = RGB(255, 255, 255);
constexpr unsigned long kNewLayerColor = RGB(0, 255, 255);
constexpr const char* kNameTip = platform::TrNoop("双击层的名字进行修改。");
constexpr const char* kDefaultNotDeleted = platform::TrNoop("默认的层不能被删除！");

CString ColorText(unsigned long c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d,%d,%d", int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
    return CString(buf);
}

} // namespace

BEGIN_MESSAGE_MAP(CLayerDlg, CDialog)
    ON_BN_CLICKED(127, OnNewLayer)
    ON_BN_CLICKED(130, OnDeleteLayer)
    ON_CBN_SELCHANGE(131, OnSelchangeLayerAction)
    ON_CBN_SELCHANGE(126, OnCloseupCurrentLayer)
    ON_NOTIFY(NM_CLICK, 128, OnClickList)
    ON_NOTIFY(NM_DBLCLK, 128, OnDblclkList)
END_MESSAGE_MAP()

CLayerDlg::CLayerDlg(CModelView* pView) : CDialog(IDD, pView), m_pView(pView) {}

CWyDoc* CLayerDlg::Doc() const { return m_pView ? m_pView->GetDoc() : nullptr; }

qorb::ZModel* CLayerDlg::Model() const { return m_pView ? m_pView->GetModel() : nullptr; }

void CLayerDlg::TakeModelRecords() {
    qorb::ZModel* model = Model();
    if (!model) return;
    m_ShowFlags = model->GetIsLayerShowArray();
    m_nCurLayer = Doc()->GetCurLayerId();
    m_nLayerCount = model->GetLayersCount();
    m_dNextDefaultNumber = m_nLayerCount - 1;
    m_Colors = model->GetLayersColorVarray();
    m_Names = model->m_LayerNames;
    m_nDefaultLayer = model->GetDefaultLayer();
}

void CLayerDlg::TakeModelColors() {
    if (qorb::ZModel* model = Model()) m_Colors = model->GetLayersColorVarray();
}

CString CLayerDlg::DisplayName(int i) const {
    if (int(m_Names.size()) == m_nLayerCount && i >= 0 && i < m_nLayerCount) return CString(m_Names[i].c_str());
    char buf[32];
    std::snprintf(buf, sizeof buf, "层 %d", i);
    return CString(buf);
}

void CLayerDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kListId, m_List);
    DDX_Control(pDX, 148, m_btnUp);
    DDX_Control(pDX, 149, m_btnDown);
    DDX_Control(pDX, 1, m_btnOK);
    DDX_Control(pDX, 127, m_btnNew);
    DDX_Control(pDX, 130, m_btnDelete);
    DDX_Text(pDX, kCurrentNameId, m_strCurLayerName);
}

BOOL CLayerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.m_nMode = 1;
    m_List.KeepCellColoursWhenSelected();
    if (auto* actions = dynamic_cast<CComboBox*>(GetDlgItem(kActionsId))) {
        for (const char* a : {platform::TrNoop("请选择..."), platform::TrNoop("显示所有层"), platform::TrNoop("隐藏所有层"), platform::TrNoop("删除所有层")})
            actions->AddString(platform::Tr(a));
        actions->SetCurSel(0);
    }
    m_List.InsertColumn(0, platform::Tr("层"), LVCFMT_CENTER, 145);
    m_List.InsertColumn(1, platform::Tr("锁定"), LVCFMT_CENTER, 50);
    m_List.InsertColumn(2, platform::Tr("显示/隐藏"), LVCFMT_CENTER, 85);
    m_List.InsertColumn(3, platform::Tr("颜色"), LVCFMT_CENTER, 100);
    FitColumnsToTexts();
    for (CXPStyleButtonST* b : {&m_btnUp, &m_btnDown, &m_btnOK, &m_btnNew, &m_btnDelete}) b->SetThemed();
    m_btnUp.SetTooltipText("Move up the layer");
    m_btnDown.SetTooltipText("Move down the layer");
    FillLayerList();
    m_strCurLayerName = DisplayName(m_nCurLayer);
    if (QWidget* w = GetSafeWidget()) {
        w->move(480, 35);
        // No close box: the dialog goes with OK or Escape.
        w->setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    UpdateData(FALSE);
    return FALSE;
}

void CLayerDlg::FitColumnsToTexts() {
    QWidget* list = m_List.GetSafeWidget();
    if (!list) return;
    QFont bold = list->font();
    bold.setBold(true);
    const QFontMetrics plain(list->font()), heavy(bold);
    // A cell's focus frame and margins each side, and the header's.
    const int room = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
                     2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list);
    auto need = [&](std::initializer_list<const char*> texts) {
        int w = 0;
        for (const char* t : texts) w = std::max(w, heavy.horizontalAdvance(QString::fromUtf8(platform::Tr(t).GetString())));
        return w + room;
    };
    using platform::TrNoop;
    const int wanted[4] = {0, need({TrNoop("锁定"), TrNoop("  锁定"), TrNoop("解锁")}),
                           need({TrNoop("显示/隐藏"), TrNoop("  显示"), TrNoop("隐藏")}),
                           std::max(need({TrNoop("颜色")}), heavy.horizontalAdvance("255,255,255") + room)};
    int grown = 0;
    for (int c = 1; c < 4; ++c) {
        const int now = m_List.GetColumnWidth(c);
        if (wanted[c] <= now) continue;
        m_List.SetColumnWidth(c, wanted[c]);
        grown += wanted[c] - now;
    }
    // The names give up the room the others took, down to what the header and the names need.
    int names = plain.horizontalAdvance(QString::fromUtf8(platform::Tr("层").GetString()));
    for (int i = 0; i < m_nLayerCount; ++i) names = std::max(names, heavy.horizontalAdvance(QString::fromUtf8(DisplayName(i).GetString())));
    m_List.SetColumnWidth(0, std::max(m_List.GetColumnWidth(0) - grown, names + room));
}

void CLayerDlg::SetRowCells(int i) {
    m_List.SetItemText(i, 0, DisplayName(i).GetString());
    const bool locked = i < int(m_LockFlags.size()) && m_LockFlags[i];
    m_List.SetItemText(i, 1, locked ? platform::Tr("  锁定") : platform::Tr("解锁"));
    const bool shown = i < int(m_ShowFlags.size()) && m_ShowFlags[i];
    m_List.SetItemText(i, 2, shown ? platform::Tr("  显示") : platform::Tr("隐藏"));
    m_List.SetItemBold(i, 2, shown);
    const unsigned long color = i < int(m_Colors.size()) ? m_Colors[i] : 0;
    m_List.SetItemText(i, 3, ColorText(color).GetString());
    m_List.SetItemColors(i, 3, RGB(0, 0, 0), COLORREF(color));
    m_List.SetItemToolTip(i, 0, platform::Tr(kNameTip));
    m_List.CentreRow(i);
    ColorNameCell(i);
}

void CLayerDlg::ColorNameCell(int row) {
    const bool isDefault = row == m_nDefaultLayer;
    if (row == m_nCurLayer)
        m_List.SetItemColors(row, 0, isDefault ? kCurDefaultText : kCurText, kCurBack);
    else
        m_List.SetItemColors(row, 0, isDefault ? kDefaultText : kText, kBack);
}

void CLayerDlg::FillLayerList() {
    m_List.DeleteAllItems();
    m_LockFlags.resize(size_t(std::max(m_nLayerCount, 0)), false);
    for (int i = 0; i < m_nLayerCount; ++i) {
        m_List.InsertItem(i, DisplayName(i).GetString());
        SetRowCells(i);
    }
    FillCurrentCombo();
    if (CWyDoc* doc = Doc()) doc->SetCurLayerId(m_nCurLayer);
}

void CLayerDlg::FillCurrentCombo() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kLayerComboId));
    if (!combo) return;
    combo->ResetContent();
    for (int i = 0; i < m_nLayerCount; ++i) combo->AddString(DisplayName(i).GetString());
    combo->SetCurSel(m_nCurLayer);
}

void CLayerDlg::WriteBack() {
    qorb::ZModel* model = Model();
    if (!model) return;
    model->SetIsLayerShowArray(&m_ShowFlags);
    model->SetLayersColorVarray(&m_Colors);
    model->m_LayerNames = m_Names;
    qorb::cvector<COLORREF>& copy = m_pView->m_Colors.crDrawLine;
    copy.clear();
    for (unsigned long c : m_Colors) copy.push_back(COLORREF(c));
}

void CLayerDlg::MarkChanged() {
    if (CWyDoc* doc = Doc()) doc->State().m_bChanged = 1;
}

void CLayerDlg::Redraw() {
    if (m_nRedrawHold > 0) {
        m_bRedrawHeld = true;
        return;
    }
    if (m_pView) m_pView->Render();
    if (CPatView* pat = m_pView ? m_pView->m_pPatView : nullptr) pat->Render();
}

void CLayerDlg::SetLayerRow(int i, bool shown, unsigned long color, const qorb::String& name, bool locked) {
    if (i < 0 || i >= m_nLayerCount) return;
    if (int(m_Names.size()) == m_nLayerCount) m_Names[i] = name;
    m_LockFlags.resize(size_t(m_nLayerCount), false);
    m_ShowFlags.resize(size_t(m_nLayerCount), true);
    m_Colors.resize(size_t(m_nLayerCount), kNewLayerColor);
    m_LockFlags[i] = locked;
    m_ShowFlags[i] = shown;
    m_Colors[i] = color;
    SetRowCells(i);
    WriteBack();
    FillCurrentCombo();
    m_strCurLayerName = DisplayName(m_nCurLayer);
    if (CWyDoc* doc = Doc()) doc->SetCurLayerId(m_nCurLayer);
    UpdateData(FALSE);
    Redraw();
}

void CLayerDlg::ShowLayer(int i) {
    if (i < 0 || i >= m_nLayerCount) return;
    m_ShowFlags[i] = true;
    if (qorb::ZModel* model = Model()) model->SetLayerShow(i);
    SetLayerRow(i, true, m_Colors[i], m_Names.size() > size_t(i) ? m_Names[i] : qorb::String(), false);
}

void CLayerDlg::HideLayer(int i) {
    if (i < 0 || i >= m_nLayerCount) return;
    m_ShowFlags[i] = false;
    if (qorb::ZModel* model = Model()) {
        model->SetLayerHide(i);
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
    }
    if (CPatView* pat = m_pView->m_pPatView) {
        pat->Freeze2DMeasurement();
        pat->FreezePatEditing(true, true);
    }
    // Hiding every layer ends the tool once, after the last (the reset redraws).
    if (m_nRedrawHold == 0) {
        m_pView->ClearDrawing();
        if (m_pView->GetToolMode() != TOOL_UNWRAP) m_pView->ResetToolState(true);
    }
    if (Doc() && i == Doc()->GetCurLayerId()) {
        m_pView->m_EditEngine.m_patchMesh.clear();
        Redraw();
    }
    SetLayerRow(i, false, m_Colors[i], m_Names.size() > size_t(i) ? m_Names[i] : qorb::String(), false);
}

void CLayerDlg::LockLayer(int i) {
    if (i < 0 || i >= m_nLayerCount) return;
    SetLayerRow(i, m_ShowFlags[i], m_Colors[i], m_Names.size() > size_t(i) ? m_Names[i] : qorb::String(), true);
}

void CLayerDlg::UnlockLayer(int i) {
    if (i < 0 || i >= m_nLayerCount) return;
    SetLayerRow(i, m_ShowFlags[i], m_Colors[i], m_Names.size() > size_t(i) ? m_Names[i] : qorb::String(), false);
}

void CLayerDlg::SetLayerColor(int i, unsigned long color) {
    if (i < 0 || i >= m_nLayerCount) return;
    m_Colors[i] = color;
    if (i < int(m_pView->m_Colors.crDrawLine.size())) m_pView->m_Colors.crDrawLine[i] = COLORREF(color);
    if (qorb::ZModel* model = Model()) model->SetLayerColor(i, color);
    m_List.SetFocus();
    MarkChanged();
    m_pView->Render();
}

void CLayerDlg::ShowLayerStatus() {
    CWyFrame* frame = m_pView ? m_pView->m_pFrame : nullptr;
    CStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    if (!bar) return;
    const CString text = CString("Layer: ") + DisplayName(m_nCurLayer);
    const QFontMetrics fm(bar->GetSafeWidget() ? bar->GetSafeWidget()->font() : QApplication::font());
    bar->SetPaneInfo(1, 0, 0, fm.horizontalAdvance(QString::fromUtf8(text.GetString())) + fm.averageCharWidth());
    bar->SetPaneText(1, text.GetString());
}

void CLayerDlg::SetCurrentLayer(int i, bool recolour) {
    const int old = m_nCurLayer;
    m_nCurLayer = i;
    if (recolour && old != i) {
        if (old >= 0 && old < m_nLayerCount) ColorNameCell(old);
        ColorNameCell(i);
    }
}

void CLayerDlg::SelectLayer(int i) {
    if (i < 0 || i >= m_nLayerCount) return;
    SetCurrentLayer(i, true);
    if (qorb::ZModel* model = Model()) model->SetCurLayerId(i);
    ShowLayerStatus();
    m_pView->Render();
}

void CLayerDlg::OnCloseupCurrentLayer() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kLayerComboId));
    if (!combo || combo->GetCount() < 1 || combo->GetCurSel() < 0) return;
    SetCurrentLayer(combo->GetCurSel(), true);
    if (CWyDoc* doc = Doc()) doc->SetCurLayerId(m_nCurLayer);
}

void CLayerDlg::OnClickList(NMHDR* pNMHDR, LRESULT*) {
    const auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    const int row = nm->iItem;
    if (row < 0 || row >= m_nLayerCount || m_List.m_nMode != 1) return;
    switch (nm->iSubItem) {
    case 0:
        SelectLayer(row);
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kLayerComboId))) combo->SetCurSel(row);
        break;
    case 1:
        if (m_LockFlags[row]) UnlockLayer(row);
        else LockLayer(row);
        break;
    case 2:
        if (m_ShowFlags[row]) HideLayer(row);
        else ShowLayer(row);
        break;
    case 3: {
        platform::ColorRequest request;
        request.initial = COLORREF(m_Colors[row]);
        request.fullOpen = true;
        const std::optional<COLORREF> chosen = platform::ChooseColor(request);
        SetLayerColor(row, chosen ? *chosen : m_Colors[row]);
        SetRowCells(row);
        break;
    }
    default:
        break;
    }
    m_List.SetFocus();
}

void CLayerDlg::OnDblclkList(NMHDR* pNMHDR, LRESULT*) {
    const auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    const int row = nm->iItem;
    if (row < 0 || row >= m_nLayerCount || m_List.m_nMode != 1) return;
    if (nm->iSubItem == 2) {
        // The first click of the double click has toggled the layer already.
        if (m_ShowFlags[row]) HideLayer(row);
        else ShowLayer(row);
    } else if (nm->iSubItem == 0) {
        SelectLayer(row);
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kLayerComboId))) combo->SetCurSel(row);
        RenameLayer(row);
    }
}

void CLayerDlg::RenameLayer(int row) {
    if (row < 0 || row >= m_nLayerCount) return;
    // The capture taken for the entry goes with it, so the list gets its clicks again.
    SetCapture();
    for (;;) {
        CSimpleTextInput input;
        input.m_strCaption = platform::Tr("输入层的名称");
        input.m_strText = DisplayName(row);
        if (input.DoModal() != IDOK) break;
        const CString text = input.m_strText;
        if (qorb::IsBlankLayerName(text.GetString())) continue;
        bool taken = false;
        for (int i = 0; i < int(m_Names.size()) && !taken; ++i) taken = i != row && m_Names[i] == text.GetString();
        if (taken) {
            AfxMessageBox(platform::Tr("该名字已经存在。请输入不同的名字。"));
            continue;
        }
        SetLayerRow(row, m_ShowFlags[row], m_Colors[row], qorb::String(text.GetString()), false);
        m_dNextDefaultNumber = m_nLayerCount - 1;
        MarkChanged();
        break;
    }
    if (CWnd::GetCapture() == this) CWnd::ReleaseCapture();
}

void CLayerDlg::OnNewLayer() {
    // A curve being drawn is finished first once the curve tool is here.
    if (m_nLayerCount >= kMaxLayers) {
        AfxMessageBox(platform::Tr("层的数量不能多于12！"));
        return;
    }
    ++m_nLayerCount;
    ++m_dNextDefaultNumber;
    const int i = m_nLayerCount - 1;
    m_ShowFlags.resize(size_t(i), true);
    m_Colors.resize(size_t(i), kNewLayerColor);
    m_LockFlags.resize(size_t(i), false);
    m_ShowFlags.push_back(true);
    m_Colors.push_back(kNewLayerColor);
    m_LockFlags.push_back(false);
    if (int(m_Names.size()) == i) m_Names.push_back(qorb::NewLayerName(m_Names, m_dNextDefaultNumber));
    if (qorb::ZModel* model = Model()) {
        model->SetLayersCount(m_nLayerCount);
        WriteBack();
    }
    m_List.InsertItem(i, DisplayName(i).GetString());
    SetRowCells(i);
    m_List.SetItemText(i, 1, platform::Tr("  解锁"));
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kLayerComboId))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "层 %d", i);
        combo->AddString(buf);
        combo->SetCurSel(m_nCurLayer);
    }
    MarkChanged();
    Redraw();
}

void CLayerDlg::AfterLayerOrderChange() {
    CWyDoc* doc = Doc();
    m_pView->m_EditEngine.m_undo.Reset(doc);
    if (qorb::ZModel* model = Model()) {
        model->MeshOpersInfoWhileOpenFile();
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
    }
    m_pView->ClearDrawing();
    if (CPatView* pat = m_pView->m_pPatView) {
        pat->Freeze2DMeasurement();
        pat->FreezePatEditing(true, true);
    }
    m_pView->ResetToolState(true);
}

void CLayerDlg::OnDeleteLayer() {
    if (m_nCurLayer == m_nDefaultLayer) {
        AfxMessageBox(platform::Tr(kDefaultNotDeleted));
        return;
    }
    if (AfxMessageBox(platform::Tr("要删除该层吗？"), MB_YESNO) == IDNO) return;
    if (qorb::ZModel* model = Model(); model && model->GetCutLine().IsLayerHasCLines(m_nCurLayer)) {
        platform::MessageRequest ask;
        ask.text = platform::Tr("该操作会删除该层上所有缝合线。确定要继续吗？");
        ask.caption = platform::Tr("注意");
        ask.flags = MB_YESNO | MB_ICONEXCLAMATION;
        if (platform::ShowMessage(ask) == IDNO) return;
    }
    if (m_nCurLayer < m_nDefaultLayer) --m_nDefaultLayer;
    RemoveLayer(m_nCurLayer);
    if (m_nCurLayer > 0) --m_nCurLayer;
    FillCurrentCombo();
    if (auto* actions = dynamic_cast<CComboBox*>(GetDlgItem(kActionsId))) actions->SetCurSel(0);
    if (qorb::ZModel* model = Model()) {
        model->SetCurLayerId(m_nCurLayer);
        model->SetLayersCount(m_nLayerCount);
    }
    WriteBack();
    AfterLayerOrderChange();
    MarkChanged();
    Redraw();
    m_dNextDefaultNumber = m_nLayerCount - 1;
    ShowLayerStatus();
}

void CLayerDlg::RemoveLayer(int i) {
    if (i < 0 || i >= m_nLayerCount) return;
    auto erase = [i](auto& v) {
        if (i < int(v.size())) v.erase(v.begin() + i);
    };
    erase(m_ShowFlags);
    erase(m_Colors);
    erase(m_Names);
    if (i < int(m_pView->m_Colors.crDrawLine.size()))
        m_pView->m_Colors.crDrawLine.erase(m_pView->m_Colors.crDrawLine.begin() + i);
    m_List.DeleteItem(i);
    // The texts first: the pieces of higher layers move down onto this layer's number.
    if (CPatView* pat = m_pView->m_pPatView) pat->GetEditEngine().DeleteTextsOfLayer(i);
    if (qorb::ZModel* model = Model()) qorb::RemoveLayerEntities(*model, i);
    --m_nLayerCount;
    // The row that becomes current shows so; the rows below moved up one.
    const int saved = m_nCurLayer;
    m_nCurLayer = i > 0 ? i - 1 : 0;
    for (int r = 0; r < m_nLayerCount; ++r) SetRowCells(r);
    m_nCurLayer = saved;
    WriteBack();
    MarkChanged();
    Redraw();
}

bool CLayerDlg::SwapLayers(int a, int b) {
    if (a == b) return true;
    qorb::ZModel* model = Model();
    if (!model || a < 0 || b < 0 || a >= m_nLayerCount || b >= m_nLayerCount) return false;
    if (qorb::HasSwapLayerIndex(*model)) {
        AfxMessageBox(platform::Tr("该文件可能被改变或破坏了！"));
        return false;
    }
    std::swap(m_ShowFlags[a], m_ShowFlags[b]);
    std::swap(m_Colors[a], m_Colors[b]);
    if (int(m_Names.size()) == m_nLayerCount) std::swap(m_Names[a], m_Names[b]);
    m_nCurLayer = b;
    SetRowCells(a);
    SetRowCells(b);
    FillCurrentCombo();
    qorb::SwapLayerEntities(*model, a, b);
    auto& copy = m_pView->m_Colors.crDrawLine;
    if (a < int(copy.size()) && b < int(copy.size())) std::swap(copy[a], copy[b]);
    model->SetCurLayerId(b);
    WriteBack();
    AfterLayerOrderChange();
    MarkChanged();
    Redraw();
    return true;
}

void CLayerDlg::OnSelchangeLayerAction() {
    auto* actions = dynamic_cast<CComboBox*>(GetDlgItem(kActionsId));
    if (!actions) return;
    const int chosen = actions->GetCurSel();
    actions->SetCurSel(0);
    if (chosen == 1 || chosen == 2) {
        // Every layer at once: the views redraw once, after the last.
        ++m_nRedrawHold;
        m_bRedrawHeld = false;
        for (int i = 0; i < m_nLayerCount; ++i) chosen == 1 ? ShowLayer(i) : HideLayer(i);
        --m_nRedrawHold;
        if (chosen == 2) {
            m_pView->ClearDrawing();
            if (m_pView->GetToolMode() != TOOL_UNWRAP) {
                m_pView->ResetToolState(true);
                return;
            }
        }
        if (m_bRedrawHeld) Redraw();
    } else if (chosen == 3) {
        if (m_nLayerCount == 1) {
            AfxMessageBox(platform::Tr(kDefaultNotDeleted));
            return;
        }
        platform::MessageRequest ask;
        ask.text = platform::Tr("该操作会删除除默认层外的所有缝合线。确定要继续吗？");
        ask.caption = platform::Tr("注意");
        ask.flags = MB_YESNO | MB_ICONEXCLAMATION;
        if (platform::ShowMessage(ask) == IDNO) return;
        const unsigned long color = m_Colors[m_nDefaultLayer];
        const bool shown = m_ShowFlags[m_nDefaultLayer];
        const qorb::String name = int(m_Names.size()) > m_nDefaultLayer ? m_Names[m_nDefaultLayer] : qorb::String();
        if (!SwapLayers(m_nDefaultLayer, 0)) return;
        for (int i = m_nLayerCount - 1; i >= 1; --i) RemoveLayer(i);
        m_nLayerCount = 1;
        m_nCurLayer = m_nDefaultLayer = 0;
        m_ShowFlags.clear();
        m_ShowFlags.push_back(shown);
        m_Colors.clear();
        m_Colors.push_back(color);
        m_Names.clear();
        m_Names.push_back(name);
        SetRowCells(0);
        FillCurrentCombo();
        if (qorb::ZModel* model = Model()) {
            model->SetCurLayerId(0);
            model->SetLayersCount(1);
        }
        WriteBack();
        AfterLayerOrderChange();
        MarkChanged();
        Redraw();
        m_dNextDefaultNumber = 0;
    }
}

void CLayerDlg::OnOK() {
    m_pView->m_bLayerDlgShown = false;
    if (CWyDoc* doc = Doc()) doc->SetCurLayerId(m_nCurLayer);
    if (qorb::ZModel* model = Model()) {
        model->SetLayersCount(m_nLayerCount);
        WriteBack();
        // The only place the default layer reaches the model.
        model->SetDefaultLayer(m_nDefaultLayer);
    }
    ShowWindow(SW_HIDE);
    Redraw();
}

void CLayerDlg::OnCancel() {
    m_pView->m_bLayerDlgShown = false;
    ShowWindow(SW_HIDE);
}

void CLayerDlg::OnMove(int x, int y) {
    CDialog::OnMove(x, y);
    if (m_pView && m_pView->GetSafeWidget()) Redraw();
}

void CLayerDlg::PostNcDestroy() { delete this; }
