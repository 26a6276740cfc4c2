#include "ui/frame/InputTextDlg.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstring>

#include "core/pattern/C2DText.h"
#include "core/pattern/OutlineFont.h"

namespace {

constexpr int kText = 183, kFaces = 410, kSizeList = 414, kBold = 534, kItalic = 536, kUnderline = 538,
              kColors = 416;
constexpr const char* kGothic = "MS UI Gothic";

// The description of the default GUI font.
LOGFONTA DefaultGuiFont() {
    const QFont f = QApplication::font();
    const QFontInfo info(f);
    LOGFONTA lf{};
    lf.lfHeight = -info.pixelSize();
    lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    qorb::C2DText::SetFaceName(lf, info.family().toUtf8().constData());
    return lf;
}

// A face name as the label keeps it (cut to the field at a character boundary).
std::string KeptFaceName(const char* face) {
    LOGFONTA lf{};
    qorb::C2DText::SetFaceName(lf, face);
    return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

} // namespace

bool CInputTextDlg::s_bGothicSeen = false;

bool CInputTextEdit::HandleEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ControlModifier)) {
            if (CWnd* dlg = GetParent()) dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDOK), WORD(BN_CLICKED)), 0);
            return true;
        }
    }
    return CEdit::HandleEvent(event);
}

BEGIN_MESSAGE_MAP(CInputTextDlg, CDialog)
    ON_BN_CLICKED(278, OnConfirm)
    ON_BN_CLICKED(280, OnCancelButton)
    ON_CBN_SELCHANGE(410, OnSelchangeFace)
    ON_CBN_SELCHANGE(414, OnSelchangeSize)
    ON_CBN_SELCHANGE(416, OnSelchangeColor)
    ON_CBN_SELENDOK(416, OnSelendokColor)
    ON_BN_CLICKED(534, OnBold)
    ON_BN_CLICKED(536, OnItalic)
    ON_BN_CLICKED(538, OnUnderline)
END_MESSAGE_MAP()

CInputTextDlg::CInputTextDlg(CWnd* pParent, LOGFONTA* pViewFont)
    : CDialog(IDD, pParent), m_pOpener(pParent), m_pViewFont(pViewFont) {
    std::strcpy(m_LogFont.lfFaceName, "Arial");
}

void CInputTextDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kText, m_TextEdit);
    DDX_Control(pDX, kBold, m_btnBold);
    DDX_Control(pDX, kItalic, m_btnItalic);
    DDX_Control(pDX, kUnderline, m_btnUnderline);
    DDX_Control(pDX, kFaces, m_FaceList);
    DDX_Control(pDX, kSizeList, m_SizeList);
    DDX_Control(pDX, kColors, m_ColorList);
    DDX_Text(pDX, kText, m_strText);
}

int CInputTextDlg::PixelsPerInchY() const { return m_pWidget ? m_pWidget->logicalDpiY() : 96; }

int CInputTextDlg::SelectedSize() const {
    const int sel = m_SizeList.GetCurSel();
    // A size the list does not offer is taken as the opener gave it.
    return sel >= 0 && sel < int(std::size(kSizes)) ? kSizes[sel] : m_nSize;
}

BOOL CInputTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1. The style buttons show their own style.
    struct StyleButton {
        CXPStyleButtonST& button;
        LONG weight;
        BYTE italic, underline;
    };
    for (const StyleButton& b : {StyleButton{m_btnBold, FW_BOLD, 0, 0}, StyleButton{m_btnItalic, FW_NORMAL, 1, 0},
                                 StyleButton{m_btnUnderline, FW_NORMAL, 0, 1}}) {
        if (QWidget* w = b.button.GetSafeWidget()) {
            QFont f = w->font();
            f.setBold(b.weight == FW_BOLD);
            f.setItalic(b.italic != 0);
            f.setUnderline(b.underline != 0);
            w->setFont(f);
            w->setProperty("checkable", true);
        }
    }
    m_btnItalic.SetWindowText(" I ");

    // 2. Every installed face, each once.
    for (const std::string& face : qorb::ListOutlineFontFaces()) {
        if (QString::fromUtf8(face.c_str()).compare(kGothic, Qt::CaseInsensitive) == 0) s_bGothicSeen = true;
        m_FaceList.AddString(face.c_str());
    }
    CString prev, cur;
    for (int i = 0; i < m_FaceList.GetCount();) {
        m_FaceList.GetLBText(i, cur);
        if (i > 0 && cur == prev) {
            m_FaceList.DeleteString(UINT(i));
        } else {
            prev = cur;
            ++i;
        }
    }
    // 3. The opener's face, compared as the label keeps face names.
    const std::string wanted(m_LogFont.lfFaceName, strnlen(m_LogFont.lfFaceName, LF_FACESIZE));
    int faceIndex = 0;
    for (int i = 0; i < m_FaceList.GetCount(); ++i) {
        m_FaceList.GetLBText(i, cur);
        if (KeptFaceName(cur) == wanted) {
            faceIndex = i;
            break;
        }
    }
    // 4. The view's stored font, else the default GUI font.
    if (m_pViewFont && m_pViewFont->lfFaceName[0]) {
        m_LogFont = *m_pViewFont;
    } else {
        m_LogFont = DefaultGuiFont();
        if (s_bGothicSeen) qorb::C2DText::SetFaceName(m_LogFont, kGothic);
    }
    // 5. The face and the size.
    m_FaceList.SetCurSel(faceIndex);
    for (int s : kSizes) {
        CString t;
        t.Format("%d", s);
        m_SizeList.AddString(t);
    }
    int sizeIndex = -1;
    for (int i = 0; i < int(std::size(kSizes)); ++i)
        if (kSizes[i] == m_nSize) sizeIndex = i;
    if (m_nSize == 0) sizeIndex = 10;
    m_SizeList.SetCurSel(sizeIndex);
    // 6. The colour: the custom entry always matches.
    m_ColorList.m_crCustom = m_Color;
    m_ColorList.AddColorItems();
    for (int i = 0; i < m_ColorList.GetCount(); ++i)
        if (CColorComboBox::Entry* e = m_ColorList.GetItemRecord(i); e && e->color == m_Color) {
            m_ColorList.SetCurSel(i);
            m_Color = e->color;
            break;
        }
    // 7. The font from the lists and the flags.
    if (RebuildFont()) {
        m_TextEdit.SetFont(&m_EditFont, TRUE);
        m_Color = m_ColorList.GetSelectedColor();
        if (m_pViewFont) *m_pViewFont = m_LogFont;
    }
    ApplyEditColor();
    // 8. The buttons' hover colour, the text limit, the font again; the buttons start unpressed.
    for (CXPStyleButtonST* b : {&m_btnBold, &m_btnItalic, &m_btnUnderline}) {
        b->SetColor(CXPStyleButtonST::BTNST_COLOR_BK_IN, RGB(255, 255, 255));
        b->SetCheck(0);
    }
    m_TextEdit.LimitText(kMaxText);
    ApplyEditFont();
    return TRUE;
}

bool CInputTextDlg::RebuildFont() {
    m_nSize = SelectedSize();
    m_LogFont.lfEscapement = m_LogFont.lfOrientation = 0;
    m_LogFont.lfHeight = -MulDiv(m_nSize, PixelsPerInchY(), 72);
    CString face;
    if (m_FaceList.GetLBText(m_FaceList.GetCurSel(), face) >= 0) qorb::C2DText::SetFaceName(m_LogFont, face);
    m_LogFont.lfStrikeOut = 0;
    m_LogFont.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    m_LogFont.lfItalic = m_bItalic ? 1 : 0;
    m_LogFont.lfUnderline = m_bUnderline ? 1 : 0;
    return m_EditFont.CreateFontIndirect(&m_LogFont) != FALSE;
}

void CInputTextDlg::ApplyEditFont() {
    if (m_EditFont.CreateFontIndirect(&m_LogFont)) m_TextEdit.SetFont(&m_EditFont, TRUE);
}

void CInputTextDlg::ApplyEditColor() {
    QWidget* w = m_TextEdit.GetSafeWidget();
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Text, QColor(GetRValue(m_Color), GetGValue(m_Color), GetBValue(m_Color)));
    w->setPalette(p);
}

void CInputTextDlg::OnSelchangeFace() {
    CString face;
    if (m_FaceList.GetLBText(m_FaceList.GetCurSel(), face) >= 0) qorb::C2DText::SetFaceName(m_LogFont, face);
    m_LogFont.lfEscapement = m_LogFont.lfOrientation = 0;
    ApplyEditFont();
}

void CInputTextDlg::OnSelchangeSize() {
    const int sel = m_SizeList.GetCurSel();
    if (sel < 0 || sel >= int(std::size(kSizes))) return;
    m_nSize = kSizes[sel];
    m_LogFont.lfHeight = -MulDiv(m_nSize, PixelsPerInchY(), 72);
    ApplyEditFont();
}

void CInputTextDlg::OnSelchangeColor() {
    m_ColorList.PaintCurrentItem();
    m_Color = m_ColorList.GetSelectedColor();
    ApplyEditColor();
    Invalidate(TRUE);
}

void CInputTextDlg::OnSelendokColor() {
    m_ColorList.ChooseCustomColor();
    // The text box shows the colour just chosen.
    m_Color = m_ColorList.GetSelectedColor();
    ApplyEditColor();
}

void CInputTextDlg::OnBold() {
    m_bBold = !m_bBold;
    m_LogFont.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    m_btnBold.SetCheck(m_bBold ? 1 : 0);
    if (!m_bBold)
        if (QWidget* w = m_btnBold.GetSafeWidget()) w->setProperty("down", false);
    ApplyEditFont();
}

void CInputTextDlg::OnItalic() {
    m_bItalic = !m_bItalic;
    m_LogFont.lfItalic = m_bItalic ? 1 : 0;
    m_btnItalic.SetCheck(m_bItalic ? 1 : 0);
    ApplyEditFont();
}

void CInputTextDlg::OnUnderline() {
    m_bUnderline = !m_bUnderline;
    m_LogFont.lfUnderline = m_bUnderline ? 1 : 0;
    m_btnUnderline.SetCheck(m_bUnderline ? 1 : 0);
    ApplyEditFont();
}

void CInputTextDlg::OnConfirm() {
    m_strText = m_TextEdit.GetWindowText();
    if (!RebuildFont()) return;
    m_TextEdit.SetFont(&m_EditFont, TRUE);
    m_Color = m_ColorList.GetSelectedColor();
    if (m_pViewFont) *m_pViewFont = m_LogFont;
    EndDialog(IDOK);
}
