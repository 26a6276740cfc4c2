// The 2D view's colours in section "PatViewColor" of the configuration store.
#include "sys/InitialFileInfo.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelViewColors.h"

namespace {

constexpr const char* kSection = "PatViewColor";
// The configured slots in the order they are read and written.
constexpr struct {
    const char* key;
    int slot;
} kKeys[] = {{"Background", kPatBackground},
             {"BackgroundGrid", kPatBackgroundGrid},
             {"Pattern", kPatPiece},
             {"BoundaryLine", kPatBoundaryLine},
             {"PatternCtrlPt", kPatCtrlPoint}};

} // namespace

void CPatView::ReadSettings() {
    for (const auto& k : kKeys) patColors[k.slot] = ParseColorText(_WYConfigure.GetValue(k.key, kSection));
}

void CPatView::SaveSettings() {
    for (const auto& k : kKeys) {
        CString text;
        text.Format("%06X", unsigned(patColors[k.slot]));
        _WYConfigure.SetValue(k.key, text, kSection);
    }
}
