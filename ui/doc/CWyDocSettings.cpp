// The document's settings kept in the configuration: auto-save ("Autosave": "SaveFlag", "TimeSpace")
// and the deformation colours ("DeformColor": "StretchColor", "CompressColor" as "%06X").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sys/InitialFileInfo.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"

namespace {

// A whole decimal number, or the fallback.
int IntOf(const CString& text, int fallback, int lo, int hi) {
    const std::string s = text.str();
    if (s.empty()) return fallback;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi) return fallback;
    return int(v);
}

// Six hexadecimal digits of a Windows colour value (red in the low byte).
bool ColorOf(const CString& text, COLORREF& color) {
    const std::string s = text.str();
    if (s.size() != 6) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end != 0) return false;
    color = COLORREF(v);
    return true;
}

CString HexOf(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(c & 0xFFFFFF));
    return CString(text);
}

}  // namespace

void CWyDoc::LoadSettings() {
    m_State.m_bAutoSave = IntOf(_WYConfigure.GetValue("SaveFlag", "Autosave"), 0, 0, 1) ? 1 : 0;
    m_State.m_AutoSaveMinutes = IntOf(_WYConfigure.GetValue("TimeSpace", "Autosave"), 20, 1, 24 * 60);
    COLORREF c;
    if (ColorOf(_WYConfigure.GetValue("StretchColor", "DeformColor"), c)) {
        m_State.m_DeformColor[0] = GetRValue(c);
        m_State.m_DeformColor[1] = GetGValue(c);
        m_State.m_DeformColor[2] = GetBValue(c);
    }
    if (ColorOf(_WYConfigure.GetValue("CompressColor", "DeformColor"), c)) {
        m_State.m_DeformColor[3] = GetRValue(c);
        m_State.m_DeformColor[4] = GetGValue(c);
        m_State.m_DeformColor[5] = GetBValue(c);
    }
}

void CWyDoc::ApplyAutoSave(unsigned char flag, int minutes) {
    m_State.m_bAutoSave = flag ? 1 : 0;
    m_State.m_AutoSaveMinutes = minutes;
    _WYConfigure.SetValue("SaveFlag", CString(std::to_string(int(m_State.m_bAutoSave))), "Autosave");
    _WYConfigure.SetValue("TimeSpace", CString(std::to_string(minutes)), "Autosave");
}

bool CWyDoc::StoreDeformColors(COLORREF maximum, COLORREF minimum) {
    int* d = m_State.m_DeformColor;
    d[0] = GetRValue(maximum);
    d[1] = GetGValue(maximum);
    d[2] = GetBValue(maximum);
    d[3] = GetRValue(minimum);
    d[4] = GetGValue(minimum);
    d[5] = GetBValue(minimum);
    _WYConfigure.SetValue("StretchColor", HexOf(maximum), "DeformColor");
    _WYConfigure.SetValue("CompressColor", HexOf(minimum), "DeformColor");
    return true;
}

void CWyDoc::SetAutoSave() {
    if (!m_pWindows) return;
    int minutes = m_State.m_AutoSaveMinutes, flag = m_State.m_bAutoSave;
    if (!m_pWindows->RunAutoSaveDlg(minutes, flag)) return;
    ApplyAutoSave(flag != 0 ? 1 : 0, minutes);
    StartAutoSaveTimer();
}

void CWyDoc::StartAutoSaveTimer() {
    if (m_pWindows && m_State.m_AutoSaveMinutes > 0)
        m_pWindows->StartAutoSaveTimer(unsigned(m_State.m_AutoSaveMinutes) * 60000u);
}
