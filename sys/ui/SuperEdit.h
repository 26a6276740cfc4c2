#pragma once
// The numeric edit field shared by the dialogs of every library (an optional sign at its start,
// digits, one decimal point, at most `precision` digits after it when typing at the end), and the
// edit field without context menu.
#include <string>

#include "platform/ui/Dialog.h"

class QString;

class CSuperEdit : public CEdit {
public:
    CSuperEdit() = default;
    ~CSuperEdit() override = default;
    // Copies the precision only; the window stays where it is.
    CSuperEdit& operator=(const CSuperEdit& other) {
        precision = other.precision;
        return *this;
    }
    CSuperEdit(const CSuperEdit&) = delete;

    // A negative precision is refused with a message and the old one kept.
    void SetPrecision(int n);
    int GetPrecision() const { return precision; }

    // Lets an allowed character through to the control, drops any other.
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // Selects the whole text instead of a word.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;

    // The typing rule: whether character c may go into text t (UTF-16) with the selection [s, e).
    static bool Accepts(const std::u16string& t, int s, int e, int precision, char16_t c);

    int precision = 2;

protected:
    bool HandleEvent(QEvent* event) override;
    // What an allowed character gets: the control's own handling.
    void DefaultChar() { m_charPassed = true; }

private:
    // Pasted or dropped text goes through the typing rule one character at a time.
    void InsertFiltered(const QString& text);

    bool m_charPassed = false;
};

class CNoMenuEdit : public CEdit {
public:
    CNoMenuEdit() = default;
    ~CNoMenuEdit() override = default;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

protected:
    bool HandleEvent(QEvent* event) override;
};
