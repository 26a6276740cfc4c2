/*
 * Builds dialogs from resource templates out of Qt widgets and gives them the message and data
 * flow of MFC. Build creates a widget and a CWnd wrapper for each template control, and Qt signals
 * come back through Notify as WM_COMMAND, which CDialog::OnCommand hands to the message map or to
 * OnOK and OnCancel. UpdateData runs DoDataExchange, where the DDX functions move values between
 * controls and variables and the DDV functions check them. A failed check throws out of the
 * exchange and is caught in UpdateData. Wrappers must let go of their widgets before the dialog's
 * widget is destroyed.
 */
#include "platform/ui/Dialog.h"

#include "platform/Prompt.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

QString Q(LPCSTR s) { return QString::fromUtf8(s ? s : ""); }
CString C(const QString& s) { return CString(s.toUtf8().toStdString()); }

// A static control's text as Windows draws it: "&" marks the next letter as its mnemonic and "&&"
// is an ampersand. A label here has no mnemonic, so the marks go.
QString StaticText(LPCSTR s) {
    // The increment inside the test skips the mark and the character after it is copied as it is:
    // "&Name" gives "Name", "A&&B" gives "A&B", and a lone "&" at the end is dropped.
    const QString in = Q(s);
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'&' && ++i == in.size()) break;
        out += in[i];
    }
    return out;
}

// Carries no data, because Fail has already told the user. Its type is local to this file and
// UpdateData catches it, so DoDataExchange should be reached through UpdateData.
struct ExchangeFailed {};

// Sends a control's notification to the dialog that holds it.
void Notify(QWidget* control, UINT code) {
    // The id goes in the low word and the notification code in the high word, which is how
    // OnCommand takes them apart. Without a wrapper or a parent nothing is sent; lParam is 0, so
    // handlers get no control handle.
    CWnd* ctl = CWnd::FromWidget(control);
    CWnd* dlg = ctl ? ctl->GetParent() : nullptr;
    if (ctl && dlg) dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(ctl->GetDlgCtrlID()), WORD(code)), 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Controls

void CStatic::SetWindowText(LPCSTR text) {
    // A label shows its text literally, so the marks are stripped first. QGroupBox understands "&"
    // as a mnemonic itself and gets the text unchanged.
    if (auto* l = qobject_cast<QLabel*>(m_pWidget)) l->setText(StaticText(text));
    else if (auto* g = qobject_cast<QGroupBox*>(m_pWidget)) g->setTitle(Q(text));
    else CWnd::SetWindowText(text);
}

CString CStatic::GetWindowText() const {
    // Returns what the label shows, so marks do not survive a round trip: setting "&Name" reads
    // back as "Name".
    if (auto* l = qobject_cast<QLabel*>(m_pWidget)) return C(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(m_pWidget)) return C(g->title());
    return CWnd::GetWindowText();
}

void CEdit::SetWindowText(LPCSTR text) {
    // Either kind of edit ends up sending exactly one EN_CHANGE from here. QLineEdit is connected
    // to textEdited, which setText doesn't emit; QPlainTextEdit is connected to textChanged, which
    // setPlainText does emit, hence the blocker. UpdateData(FALSE) therefore triggers the
    // EN_CHANGE handlers of the edits it fills.
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        e->setText(Q(text));
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        const QSignalBlocker block(p);
        p->setPlainText(Q(text));
        // Long text is shown from its beginning rather than from wherever the cursor would be
        // left.
        p->moveCursor(QTextCursor::Start);
    } else {
        CWnd::SetWindowText(text);
        return;
    }
    Notify(m_pWidget, EN_CHANGE);  // the old edit control told its parent about every change
}

CString CEdit::GetWindowText() const {
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) return C(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget)) return C(p->toPlainText());
    return CWnd::GetWindowText();
}

void CEdit::LimitText(int nChars) {
    // Zero or less restores Qt's default maximum. QPlainTextEdit has no length limit of its own,
    // so the number is stored as a property that the textChanged handler set up in Build reads;
    // there 0 means no limit.
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) e->setMaxLength(nChars > 0 ? nChars : 32767);
    else if (m_pWidget) m_pWidget->setProperty("corvane.limit", nChars);
}

void CEdit::SetSel(int nStart, int nEnd, BOOL) {
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        const int len = int(e->text().size());
        // A start of -1 clears the selection, and an end that is negative or past the text means
        // the end of the text. SetSel(0, -1) selects everything; SetSel(2, 5) selects three
        // characters from position 2.
        if (nStart == -1) { e->deselect(); return; }
        if (nEnd < 0 || nEnd > len) nEnd = len;
        e->setSelection(nStart, nEnd - nStart);
    }
}

void CEdit::GetSel(int& nStart, int& nEnd) const {
    nStart = nEnd = 0;
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) {
        // Qt reports -1 as the selection start when nothing is selected, so the cursor position is
        // returned for both ends instead. A multi-line edit leaves both at 0.
        if (e->hasSelectedText()) {
            nStart = e->selectionStart();
            nEnd = e->selectionEnd();
        } else {
            nStart = nEnd = e->cursorPosition();
        }
    }
}

DWORD CEdit::GetSel() const {
    int s = 0, e = 0;
    GetSel(s, e);
    // Start in the low word, end in the high word: a selection from 2 to 5 gives 0x00050002.
    return MAKELONG(WORD(s), WORD(e));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) e->setReadOnly(bReadOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(m_pWidget)) p->setReadOnly(bReadOnly);
    else return FALSE;
    return TRUE;
}

BOOL CEdit::IsMultiLine() const { return qobject_cast<QPlainTextEdit*>(m_pWidget) != nullptr; }

void CButton::SetWindowText(LPCSTR text) {
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) b->setText(Q(text));
    else CWnd::SetWindowText(text);
}

CString CButton::GetWindowText() const {
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) return C(b->text());
    return CWnd::GetWindowText();
}

void CButton::SetCheck(int nCheck) {
    auto* b = qobject_cast<QAbstractButton*>(m_pWidget);
    if (!b) return;
    QButtonGroup* g = b->group();
    // Unchecking a button of an exclusive group needs the group's exclusivity off for a moment.
    const bool excl = g && g->exclusive();
    if (excl && !nCheck) g->setExclusive(false);
    // setChecked doesn't emit clicked, the signal Build listens to, so setting a check from code
    // raises no BN_CLICKED.
    b->setChecked(nCheck != 0);
    if (excl && !nCheck) g->setExclusive(true);
}

int CButton::GetCheck() const {
    auto* b = qobject_cast<QAbstractButton*>(m_pWidget);
    return b && b->isChecked() ? 1 : 0;
}

int CComboBox::AddString(LPCSTR text) {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c) return CB_ERR;
    // Changes made by code stay silent: without the blocker, an editable box whose text changes
    // along with its list would send CBN_EDITCHANGE. The other list functions block for the same
    // reason.
    const QSignalBlocker block(c);
    int at = c->count();
    if (c->property("corvane.sorted").toBool()) {
        // The new item goes after those that compare equal or lower: adding "b" to a, b, c returns
        // 2. The search is only right while the list is already in this order.
        at = 0;
        while (at < c->count() && QString::localeAwareCompare(c->itemText(at), Q(text)) <= 0) ++at;
    }
    c->insertItem(at, Q(text));
    // Qt selects the first item put into an empty box; here a fresh list must start without a
    // selection.
    if (c->count() == 1 && !c->isEditable()) c->setCurrentIndex(-1);
    return at;
}

int CComboBox::InsertString(int nIndex, LPCSTR text) {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    // A negative index appends, and an index beyond the count is an error. The position is taken
    // as given, even in a box marked as sorted.
    if (!c || nIndex > c->count()) return CB_ERR;
    const QSignalBlocker block(c);
    const int at = nIndex < 0 ? c->count() : nIndex;
    const int cur = c->currentIndex();
    c->insertItem(at, Q(text));
    // Inserting into an empty box would make Qt select the item, so a box that had no selection is
    // put back to none.
    if (cur < 0) c->setCurrentIndex(-1);
    return at;
}

int CComboBox::DeleteString(UINT nIndex) {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c || int(nIndex) >= c->count()) return CB_ERR;
    const QSignalBlocker block(c);
    c->removeItem(int(nIndex));
    return c->count();
}

void CComboBox::ResetContent() {
    if (auto* c = qobject_cast<QComboBox*>(m_pWidget)) {
        const QSignalBlocker block(c);
        c->clear();
    }
}

int CComboBox::GetCount() const {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    return c ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c) return CB_ERR;
    const QSignalBlocker block(c);
    // An index out of range, including a deliberate -1, clears the selection and returns CB_ERR,
    // so that result alone doesn't mean that nothing happened.
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, CString& text) const {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c || nIndex < 0 || nIndex >= c->count()) return CB_ERR;
    text = C(c->itemText(nIndex));
    return text.GetLength();
}

int CComboBox::FindStringExact(int nIndexStart, LPCSTR text) const {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c) return CB_ERR;
    const int n = c->count();
    // The search starts after nIndexStart and wraps around, case-insensitive as the old box had it.
    for (int k = 0; k < n; ++k) {
        // With 5 items and a start of 2 the order is 3, 4, 0, 1, 2, so the start item is tried
        // last; a start of -1 begins at 0. An empty list never enters the loop, which keeps the
        // modulo from dividing by zero.
        const int i = (nIndexStart + 1 + k + n) % n;
        if (c->itemText(i).compare(Q(text), Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
}

void CComboBox::SetWindowText(LPCSTR text) {
    // Only an editable box has text of its own to set. No blocker is used, so changed text sends
    // CBN_EDITCHANGE, unlike a selection made through SetCurSel.
    if (auto* c = qobject_cast<QComboBox*>(m_pWidget); c && c->isEditable()) c->setEditText(Q(text));
}

CString CComboBox::GetWindowText() const {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    return c ? C(c->currentText()) : CString();
}

int CComboBox::SetDroppedWidth(UINT nWidth) {
    auto* c = qobject_cast<QComboBox*>(m_pWidget);
    if (!c || !c->view()) return CB_ERR;
    c->view()->setMinimumWidth(int(nWidth));
    return int(nWidth);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // For a bar made in code rather than from a template. Of the style bits only WS_VISIBLE is
    // used, and without a parent Qt makes the bar a window of its own.
    auto* p = new QProgressBar(pParentWnd ? pParentWnd->GetSafeWidget() : nullptr);
    p->setTextVisible(false);
    p->setRange(0, 100);
    p->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    Attach(p, true);
    m_nID = nID;
    p->setVisible(dwStyle & WS_VISIBLE);
    return TRUE;
}

void CProgressCtrl::SetRange(short nLower, short nUpper) {
    if (auto* p = qobject_cast<QProgressBar*>(m_pWidget)) p->setRange(nLower, nUpper);
}

int CProgressCtrl::SetPos(int nPos) {
    auto* p = qobject_cast<QProgressBar*>(m_pWidget);
    if (!p) return 0;
    const int old = p->value();
    // QProgressBar ignores values outside its range, so they are clamped first: with 0 to 100, a
    // position of 150 shows as 100 instead of leaving the bar where it was.
    p->setValue(std::clamp(nPos, p->minimum(), p->maximum()));
    if (p->isVisible()) p->repaint();  // long work runs without the event loop
    return old;
}

int CProgressCtrl::GetPos() const {
    auto* p = qobject_cast<QProgressBar*>(m_pWidget);
    return p ? p->value() : 0;
}

// ---------------------------------------------------------------------------------------------
// Data exchange

void CDataExchange::Fail() {
    // Puts the user back in the field that failed, with its text selected for retyping. It never
    // returns normally: the throw skips the remaining DDX and DDV calls, so variables exchanged
    // earlier keep their new values while later ones stay untouched. Callers rely on this and have
    // no return after it.
    if (m_pDlgWnd)
        if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            c->SetFocus();
            if (auto* e = dynamic_cast<CEdit*>(c)) e->SetSel(0, -1);
        }
    throw ExchangeFailed{};
}

namespace {

// Tells the exchange which control is current before anything can fail, since Fail and
// DDV_MaxChars find the field through m_idLastControl. A missing control gives null, and callers
// then leave the variable alone.
CWnd* Control(CDataExchange* pDX, int nIDC) {
    CWnd* c = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    pDX->PrepareEditCtrl(nIDC);
    return c;
}

// On save the whole text must be one decimal number, with blanks allowed around it: " 12 " is
// accepted and "12a" is not. The result has to fit Int, so 3000000000 passes for UINT but not for
// a 32-bit int. The variable is written only after the checks pass.
template <class Int>
void TextInt(CDataExchange* pDX, int nIDC, Int& value, bool isSigned) {
    CWnd* c = Control(pDX, nIDC);
    if (!c) return;
    if (!pDX->m_bSaveAndValidate) {
        c->SetWindowText(std::to_string(value).c_str());
        return;
    }
    const std::string text = c->GetWindowText().GetString();
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // The test of *begin catches empty or blank text, which strtoll would read as 0 with the end
    // pointer on the terminator.
    const bool ok = *begin && end && *end == '\0' && errno == 0 && (isSigned || v >= 0) &&
                    v >= static_cast<long long>(std::numeric_limits<Int>::min()) &&
                    v <= static_cast<long long>(std::numeric_limits<Int>::max());
    if (!ok) {
        AfxMessageBox(platform::Tr("请输入一个整数。"), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = static_cast<Int>(v);
}

template <class Real>
void TextReal(CDataExchange* pDX, int nIDC, Real& value, int digits) {
    CWnd* c = Control(pDX, nIDC);
    if (!c) return;
    if (!pDX->m_bSaveAndValidate) {
        char buf[64];
        // The digit count is what the type can hold reliably. A float 0.1 widened to double is
        // about 0.100000001, and six digits print it as 0.1 again.
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        c->SetWindowText(buf);
        return;
    }
    const std::string text = c->GetWindowText().GetString();
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // strtod also accepts "inf" and "nan" and turns 1e999 into infinity; the finite test rejects
    // these.
    if (!*begin || !end || *end != '\0' || !std::isfinite(v)) {
        AfxMessageBox(platform::Tr("请输入一个数字。"), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = static_cast<Real>(v);
}

// Checks only while saving, with both limits allowed: for 1 to 10, both 1 and 10 pass. It belongs
// after the DDX call for the same control, because it tests the variable already filled and Fail
// goes to the last control prepared. The format must match T, as it is handed to snprintf.
template <class T>
void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, const char* fmt) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    char a[64], b[64];
    std::snprintf(a, sizeof a, fmt, minVal);
    std::snprintf(b, sizeof b, fmt, maxVal);
    AfxMessageBox(platform::TrArgs("请输入介于%1和%2之间的数值。", a, b), MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    CWnd* c = Control(pDX, nIDC);
    if (!c) return;
    if (pDX->m_bSaveAndValidate) value = c->GetWindowText();
    else c->SetWindowText(value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextInt(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextInt(pDX, nIDC, value, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextInt(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, FLT_DIG); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    auto* b = dynamic_cast<CButton*>(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr);
    pDX->PrepareCtrl(nIDC);
    if (!b) return;
    if (pDX->m_bSaveAndValidate) value = b->GetCheck();
    else b->SetCheck(value);
}

// Maps a radio group to the position of its checked button, counted from 0 in template order, not
// by id: with the second of three checked, value becomes 1. On load, a value matching no position,
// such as -1, leaves the group unchecked.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    pDX->PrepareCtrl(nIDC);
    if (!pDX->m_pDlgWnd) return;
    // The group runs from nIDC to the next control that starts a group.
    const auto controls = pDX->m_pDlgWnd->GetControls();
    const platform::ResDialog* t = pDX->m_pDlgWnd->GetTemplate();
    if (!t) return;
    size_t start = 0;
    while (start < t->controls.size() && t->controls[start].id != nIDC) ++start;
    if (start == t->controls.size()) return;
    // Stays -1 if no button of the group turns out to be checked.
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (size_t i = start; i < t->controls.size(); ++i) {
        const platform::ResControl& rc = t->controls[i];
        if (i > start && (rc.flags & platform::rs::Group)) break;
        // A control of another kind ends the group too, the same rule by which Build closes a
        // button group.
        if (rc.kind != platform::ResCtl::RadioButton) break;
        auto* b = dynamic_cast<CButton*>(pDX->m_pDlgWnd->GetDlgItem(rc.id));
        if (b) {
            if (pDX->m_bSaveAndValidate) {
                if (b->GetCheck()) value = index;
            } else {
                b->SetCheck(index == value);
            }
        }
        // Counts even when no CButton is found for the id, so the positions follow the template
        // alone.
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* c = dynamic_cast<CComboBox*>(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr);
    pDX->PrepareCtrl(nIDC);
    if (!c) return;
    if (pDX->m_bSaveAndValidate) index = c->GetCurSel();
    else c->SetCurSel(index);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs the exchange many times; after the first run the member holds the widget and
    // this returns at once.
    if (rControl.GetSafeWidget() || !pDX->m_pDlgWnd) return;  // taken over already
    CWnd* generic = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (!generic || generic == &rControl) return;
    // Moves the widget from the generic wrapper made by Build to the caller's member object. The
    // id has to move along, since Notify takes it from the wrapper it finds. The emptied wrapper
    // stays in m_ownControls.
    QWidget* w = generic->Detach();
    rControl.Attach(w, false);
    rControl.SetDlgCtrlID(UINT(nIDC));
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { MinMax(pDX, value, minVal, maxVal, "%d"); }
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal) {
    // Widened to double so that the value and both limits share one type that fits "%g".
    MinMax(pDX, double(value), double(minVal), double(maxVal), "%g");
}
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    MinMax(pDX, value, minVal, maxVal, "%g");
}
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    // On load the limit is set in the edit itself, so typing stops there. The control is the last
    // one prepared, so this call must directly follow the DDX_Text of its field.
    if (!pDX->m_bSaveAndValidate) {
        if (auto* e = dynamic_cast<CEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl))) e->LimitText(nChars);
        return;
    }
    // Counts UTF-16 units after decoding, not bytes, as QLineEdit does for its maximum: a Chinese
    // character of three UTF-8 bytes counts as 1.
    if (QString::fromUtf8(value.GetString()).size() > nChars) {
        AfxMessageBox(platform::TrArgs("输入的文字不能超过%1个字符。", nChars), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

// ---------------------------------------------------------------------------------------------
// CDialog

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // Member controls that took over widgets let go of them before the dialog's widget goes.
    if (m_pWidget) {
        for (QWidget* c : m_pWidget->findChildren<QWidget*>())
            if (CWnd* w = CWnd::FromWidget(c)) w->Detach();
    }
    m_ownControls.clear();
}

const platform::ResDialog* CDialog::GetTemplate() const { return platform::FindResDialog(m_nIDTemplate); }

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. With bases 8 and 16, right 50 becomes 100 and bottom 14 becomes 28. Edges are mapped
// rather than sizes, so controls that share an edge in the template still meet after rounding.
// Build must have set the base units.
CRect CDialog::MapDialogRect(const RECT& d) const {
    return CRect(MulDiv(d.left, m_baseX, 4), MulDiv(d.top, m_baseY, 8), MulDiv(d.right, m_baseX, 4),
                 MulDiv(d.bottom, m_baseY, 8));
}

std::vector<CWnd*> CDialog::GetControls() const {
    std::vector<CWnd*> out;
    if (!m_pWidget) return out;
    // Direct children only, so inner widgets such as the line edit of a combo box are not looked
    // at.
    for (QObject* o : m_pWidget->children())
        if (CWnd* w = CWnd::FromWidget(qobject_cast<QWidget*>(o))) out.push_back(w);
    return out;
}

bool CDialog::Build(CWnd* pParentWnd, bool modal) {
    using platform::ResCtl;
    namespace rs = platform::rs;
    const platform::ResDialog* t = GetTemplate();
    // Fails before anything is created, so the caller has nothing to undo.
    if (!t) return false;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    // The owner is the parent's top-level window, even when the caller passes a control or an
    // inner view.
    QWidget* parentWidget = m_pParentWnd ? m_pParentWnd->GetTopLevelParent()->GetSafeWidget() : nullptr;
    auto* dlg = new QDialog(parentWidget, modal ? Qt::Dialog : Qt::Tool);
    dlg->setModal(modal);
    if (t->style & rs::Caption) dlg->setWindowTitle(Q(t->caption.GetString()));
    else dlg->setWindowFlag(Qt::FramelessWindowHint, true);
    if (t->style & rs::NoClose) dlg->setWindowFlag(Qt::WindowCloseButtonHint, false);

    QFont font = QApplication::font();
    font.setPointSize(t->fontSize > 0 ? t->fontSize : 9);
    dlg->setFont(font);
    // The base width is the average letter width, rounded: if the 52 letters measure 364 pixels,
    // 364 / 26 = 14 and (14 + 1) / 2 = 7. The lower bound of 1 keeps controls from collapsing to
    // nothing.
    const QFontMetrics fm(font);
    // Base units as Windows computes them from the dialog font.
    m_baseX = std::max(1, (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
    // Needs the base units just computed. Only the template's width and height count here, not its
    // position.
    const CRect size = MapDialogRect(CRect(0, 0, t->rect.Width(), t->rect.Height()));
    dlg->setFixedSize(size.Width(), size.Height());

    Attach(dlg, true);
    m_bModal = modal;
    // Enter means OK unless the template has a default button, whose id replaces this one in the
    // loop.
    m_nDefID = IDOK;
    QButtonGroup* group = nullptr;
    for (const platform::ResControl& rc : t->controls) {
        const CRect r = MapDialogRect(rc.rect);
        std::unique_ptr<CWnd> wrap;
        QWidget* w = nullptr;
        // Radio buttons that follow one another share a group. A Group flag or another kind of
        // control closes it, so the next radio button starts a new one.
        if (rc.kind != ResCtl::RadioButton || (rc.flags & rs::Group)) group = nullptr;
        switch (rc.kind) {
        case ResCtl::LText:
        case ResCtl::RText:
        case ResCtl::CText: {
            auto* l = new QLabel(StaticText(rc.text.GetString()), dlg);
            l->setAlignment((rc.kind == ResCtl::RText ? Qt::AlignRight : rc.kind == ResCtl::CText ? Qt::AlignHCenter
                                                                                                  : Qt::AlignLeft) |
                            Qt::AlignTop);
            l->setWordWrap(true);
            if (rc.flags & rs::Sunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            w = l;
            wrap = std::make_unique<CStatic>();
            break;
        }
        case ResCtl::GroupBox:
            w = new QGroupBox(Q(rc.text.GetString()), dlg);
            wrap = std::make_unique<CStatic>();
            break;
        case ResCtl::Frame: {
            auto* f = new QLabel(dlg);
            f->setFrameStyle(QFrame::Box | ((rc.flags & rs::Sunken) ? QFrame::Sunken : QFrame::Plain));
            w = f;
            wrap = std::make_unique<CStatic>();
            break;
        }
        case ResCtl::Picture: {
            auto* l = new QLabel(dlg);
            // If the bitmap isn't found the label stays empty and takes the template's rectangle
            // further down.
            if (const platform::ResFile* bmp = platform::FindResFile(platform::ResFileKind::Bitmap, rc.bitmap)) {
                QPixmap pm;
                pm.loadFromData(bmp->bytes.data(), uint(bmp->bytes.size()));
                l->setPixmap(pm);
                l->resize(pm.size());  // a picture control takes the size of its bitmap
            }
            w = l;
            wrap = std::make_unique<CStatic>();
            break;
        }
        case ResCtl::Edit: {
            if (rc.flags & rs::MultiLine) {
                auto* p = new QPlainTextEdit(dlg);
                p->setVerticalScrollBarPolicy((rc.flags & rs::VScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                p->setReadOnly(rc.flags & rs::ReadOnly);
                p->setTabChangesFocus(true);
                // The limit is read at every change, so a later LimitText takes effect at once.
                // The blocker keeps the shortened text from entering this handler again, and the
                // dialog still hears of the change once.
                QObject::connect(p, &QPlainTextEdit::textChanged, p, [p] {
                    const int limit = p->property("corvane.limit").toInt();
                    if (limit > 0 && p->toPlainText().size() > limit) {  // the limit holds for typing too
                        const QSignalBlocker block(p);
                        p->setPlainText(p->toPlainText().left(limit));
                        p->moveCursor(QTextCursor::End);
                    }
                    Notify(p, EN_CHANGE);
                });
                w = p;
            } else {
                auto* e = new QLineEdit(dlg);
                e->setReadOnly(rc.flags & rs::ReadOnly);
                if (rc.flags & rs::Password) e->setEchoMode(QLineEdit::Password);
                // textEdited covers only what the user types; changes from code are announced by
                // CEdit::SetWindowText. With textChanged, the dialog would be told twice.
                QObject::connect(e, &QLineEdit::textEdited, e, [e] { Notify(e, EN_CHANGE); });
                w = e;
            }
            wrap = std::make_unique<CEdit>();
            if (!rc.text.IsEmpty()) {
                if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(Q(rc.text.GetString()));
            }
            break;
        }
        case ResCtl::PushButton:
        case ResCtl::DefPushButton: {
            auto* b = new QPushButton(Q(rc.text.GetString()), dlg);
            b->setAutoDefault(false);  // Enter runs the template's default button, whatever has the focus
            if (rc.flags & rs::Flat) b->setFlat(true);
            if (rc.kind == ResCtl::DefPushButton) m_nDefID = rc.id;
            QObject::connect(b, &QPushButton::clicked, b, [b] { Notify(b, BN_CLICKED); });
            w = b;
            wrap = std::make_unique<CButton>();
            break;
        }
        case ResCtl::CheckBox:
        case ResCtl::RadioButton: {
            QAbstractButton* b = nullptr;
            if (rc.kind == ResCtl::CheckBox) {
                b = new QCheckBox(Q(rc.text.GetString()), dlg);
            } else {
                b = new QRadioButton(Q(rc.text.GetString()), dlg);
                // By default Qt makes all radio buttons with the same parent exclude one another,
                // which would merge every group of the dialog. Exclusion comes from the button
                // groups instead; a button with the Manual flag joins none, and the dialog has to
                // manage its check.
                b->setAutoExclusive(false);
                if (!(rc.flags & rs::Manual)) {
                    if (!group) {
                        group = new QButtonGroup(dlg);
                        m_groups.push_back(group);
                    }
                    group->addButton(b);
                }
            }
            QObject::connect(b, &QAbstractButton::clicked, b, [b] { Notify(b, BN_CLICKED); });
            w = b;
            wrap = std::make_unique<CButton>();
            break;
        }
        case ResCtl::ComboBox: {
            auto* c = new QComboBox(dlg);
            c->setEditable(rc.flags & rs::DropDown);
            c->setInsertPolicy(QComboBox::NoInsert);  // Enter in the edit field adds no entry to the list
            // Has to be set before the items are added below, as AddString reads it to find the
            // place of an item.
            c->setProperty("corvane.sorted", bool(rc.flags & rs::Sort));
            // A choice made in the list: the selection changed, then it was confirmed.
            QObject::connect(c, &QComboBox::activated, c, [c] {
                Notify(c, CBN_SELCHANGE);
                Notify(c, CBN_SELENDOK);
            });
            if (c->isEditable())
                QObject::connect(c, &QComboBox::editTextChanged, c, [c] { Notify(c, CBN_EDITCHANGE); });
            w = c;
            auto combo = std::make_unique<CComboBox>();
            // Attached for a moment so that AddString applies the sort order, then released
            // because the code after the switch attaches every wrapper in the same way.
            combo->Attach(c, false);
            for (const CString& item : rc.items) combo->AddString(item);
            combo->SetCurSel(-1);
            combo->Detach();
            wrap = std::move(combo);
            break;
        }
        case ResCtl::ListBox: {
            auto* l = new QListWidget(dlg);
            for (const CString& item : rc.items) l->addItem(Q(item.GetString()));
            w = l;
            wrap = std::make_unique<CWnd>();
            break;
        }
        case ResCtl::ListControl: {
            if (rc.flags & rs::IconView) {
                auto* lw = new QListWidget(dlg);
                lw->setViewMode(QListView::IconMode);
                if (rc.flags & rs::SingleSel) lw->setSelectionMode(QAbstractItemView::SingleSelection);
                w = lw;
                wrap = std::make_unique<CWnd>();
            } else {
                auto* tw = new QTableWidget(dlg);
                platform::ui::SetUpReportList(tw, rc.flags & rs::SingleSel);
                w = tw;
                wrap = std::make_unique<CListCtrl>();
            }
            break;
        }
        case ResCtl::Progress: {
            auto* p = new QProgressBar(dlg);
            p->setTextVisible(false);
            p->setRange(0, 100);
            w = p;
            wrap = std::make_unique<CProgressCtrl>();
            break;
        }
        case ResCtl::Slider:
            w = new QSlider(Qt::Horizontal, dlg);
            wrap = std::make_unique<CWnd>();
            break;
        case ResCtl::Spin:
            w = new QSpinBox(dlg);
            wrap = std::make_unique<CWnd>();
            break;
        case ResCtl::Custom:
            w = new QWidget(dlg);
            wrap = std::make_unique<CWnd>();
            break;
        }
        // A loaded picture has already been resized to its bitmap, so it is only moved;
        // setGeometry would force it into the template's rectangle.
        if (rc.kind == ResCtl::Picture && !static_cast<QLabel*>(w)->pixmap().isNull()) w->move(r.left, r.top);
        else w->setGeometry(r.left, r.top, r.Width(), r.Height());
        if (rc.flags & rs::Hidden) w->hide();
        if (rc.flags & rs::Disabled) w->setEnabled(false);
        // Takes the control out of the Tab order but still lets a mouse click focus it.
        if (rc.flags & rs::NoTabStop) w->setFocusPolicy(Qt::ClickFocus);
        wrap->Attach(w, false);
        wrap->SetDlgCtrlID(UINT(rc.id));
        m_ownControls.push_back(std::move(wrap));
    }
    // Comes last and needs the final size, which was fixed before the controls were made.
    if (t->style & rs::Center) CenterWindow(m_pParentWnd);
    return true;
}

INT_PTR CDialog::DoModal() {
    // Returns -1 if the dialog already has a window or its template isn't found.
    if (m_pWidget || !Build(nullptr, true)) return -1;
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();  // a modal loop ends any capture
    // Reset before OnInitDialog, which may itself call EndDialog; the changed result then keeps
    // exec from starting, and the dialog is never shown.
    m_nModalResult = -1;
    OnInitDialog();  // FALSE only says the dialog set the focus itself
    auto* dlg = static_cast<QDialog*>(m_pWidget);
    if (m_nModalResult == -1) dlg->exec();
    const int result = m_nModalResult;
    // The controls are gone once DoModal returns, so callers read the member variables that OnOK
    // filled, not the controls.
    DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    if (m_pWidget) return FALSE;
    // A template id of 0 keeps the one given to the constructor.
    if (nIDTemplate) m_nIDTemplate = nIDTemplate;
    if (!Build(pParentWnd, false)) return FALSE;
    // Runs before show, so the window appears with its fields already filled.
    OnInitDialog();
    const platform::ResDialog* t = GetTemplate();
    if (!(t->style & platform::rs::DlgHidden)) m_pWidget->show();
    return TRUE;
}

BOOL CDialog::DestroyWindow() {
    if (!m_pWidget) return FALSE;
    // Lets go of every wrapper, member controls included, so none is left pointing at a deleted
    // widget. A member released here can be taken over again by DDX_Control when the dialog is
    // next built.
    for (QWidget* c : m_pWidget->findChildren<QWidget*>())
        if (CWnd* w = CWnd::FromWidget(c)) w->Detach();
    m_ownControls.clear();
    m_groups.clear();
    return CWnd::DestroyWindow();
}

void CDialog::EndDialog(int nResult) {
    // Stored before done ends the loop, because DoModal returns this value and ignores that of
    // exec.
    m_nModalResult = nResult;
    if (!m_pWidget) return;
    if (m_bModal) static_cast<QDialog*>(m_pWidget)->done(nResult);
    else m_pWidget->hide();  // a modeless dialog lives on for its next use
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // When a check fails the dialog stays open, with the focus already on the field concerned.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// TRUE copies controls into variables, FALSE the other way. It returns FALSE only when a check has
// called Fail; other exceptions pass through to the caller.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::SetDlgItemText(int nID, LPCSTR text) {
    if (CWnd* c = GetDlgItem(nID)) c->SetWindowText(text);
}

int CDialog::GetDlgItemText(int nID, CString& text) const {
    CWnd* c = GetDlgItem(nID);
    text = c ? c->GetWindowText() : CString();
    return text.GetLength();
}

CString CDialog::GetDlgItemText(int nID) const {
    CString s;
    GetDlgItemText(nID, s);
    return s;
}

void CDialog::SetDlgItemInt(int nID, UINT value, BOOL bSigned) {
    // The bits are the same and only the reading differs: 0xFFFFFFFF is written as "-1" when
    // signed and as "4294967295" otherwise. The temporary strings live until the call has
    // finished.
    SetDlgItemText(nID, bSigned ? std::to_string(int(value)).c_str() : std::to_string(value).c_str());
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    const std::string s = GetDlgItemText(nID).GetString();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The number must reach the end of the text, so "12 " fails here although DDX_Text accepts it.
    // Failure returns 0, which only lpTrans tells apart from a real 0. A signed -5 comes back as
    // 4294967291, to be cast to int.
    const bool ok = !s.empty() && end && *end == '\0' && errno == 0 && (bSigned || v >= 0);
    if (lpTrans) *lpTrans = ok;
    return ok ? UINT(v) : 0;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton))) b->SetCheck(int(nCheck));
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton));
    return b ? UINT(b->GetCheck()) : 0;
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    // Relies on the buttons having consecutive ids; ids in the range that belong to no button are
    // skipped.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id))) b->SetCheck(id == nIDCheckButton);
}

int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id)); b && b->GetCheck()) return id;
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl) return;
    pWndCtrl->SetFocus();
    if (auto* e = dynamic_cast<CEdit*>(pWndCtrl)) e->SetSel(0, -1);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The message map goes first, so a mapped handler for IDOK or IDCANCEL that deals with the
    // click takes the place of OnOK or OnCancel.
    if (OnCmdMsg(id, code, nullptr, nullptr)) return TRUE;
    if (code == BN_CLICKED) {
        if (id == IDOK) { OnOK(); return TRUE; }
        if (id == IDCANCEL) { OnCancel(); return TRUE; }
    }
    return FALSE;
}

bool CDialog::HandleEvent(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            // Escape takes the same way as a click on Cancel, so an overridden OnCancel governs
            // both. Returning true marks the key as handled; QDialog's own reject would end the
            // loop without setting m_nModalResult.
            SendMessage(WM_COMMAND, MAKELONG(WORD(IDCANCEL), WORD(BN_CLICKED)), 0);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) return false;  // a new line
            // A disabled default button swallows the key. If no control has the default id the
            // command is still sent, so Enter reaches OnOK even in a dialog without an OK button.
            CWnd* def = GetDlgItem(m_nDefID);
            if (def && !def->IsWindowEnabled()) return true;
            SendMessage(WM_COMMAND, MAKELONG(WORD(m_nDefID), WORD(BN_CLICKED)), 0);
            return true;
        }
    }
    // The event is ignored before the command goes out, so Qt doesn't close the window on its own
    // and EndDialog remains the way out.
    if (e->type() == QEvent::Close) {
        // The close box is Cancel; the dialog decides in OnCancel whether it ends.
        e->ignore();
        SendMessage(WM_COMMAND, MAKELONG(WORD(IDCANCEL), WORD(BN_CLICKED)), 0);
        return true;
    }
    return CWnd::HandleEvent(e);
}
