// The captions searched in the main window's menu: these belong to a menu in English; a menu in
// another language finds none of them and is left as it is.
#include "ui/view3d/MenuCaptionPositions.h"

#include <cstring>

#include "platform/ui/Frame.h"

namespace {

// Accepts the -1 of a failed search as pos, and a position without a submenu: both leave sub null
// and write -1 to found, so callers need not test first.
int Sub(CMenu* menu, int pos, const char* caption, int* found) {
    CMenu* sub = pos >= 0 && menu ? menu->GetSubMenu(pos) : nullptr;
    *found = sub ? FindMenuItemByCaption(sub, caption) : -1;
    return *found;
}

} // namespace

int FindMenuItemByCaption(CMenu* menu, const char* text) {
    if (!menu || !text) return -1;
    const int count = menu->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        CString caption;
        // Separators and items without text give no length and are passed over, so an empty text
        // matches nothing.
        if (menu->GetMenuString(UINT(i), caption, MF_BYPOSITION) <= 0) continue;
        // The comparison is byte for byte: the & mnemonic, a tab with its shortcut and trailing
        // spaces all count.
        if (std::strcmp(caption.GetString(), text) == 0) return i;
    }
    return -1;
}

bool CMenuCaptionPositions::IsFor(CMenu* bar) const {
    // The count is that of the bar's top-level items; items inside its submenus do not enter it.
    return bar && menu == bar->GetSafeMenu() && itemCount == bar->GetMenuItemCount();
}

// Every position is reset before the search, so nothing found in an earlier bar survives. A
// position inside a submenu counts from that submenu's first item, not from the bar.
void CMenuCaptionPositions::Find(CMenu* bar) {
    *this = CMenuCaptionPositions();
    if (!bar) return;
    menu = bar->GetSafeMenu();
    itemCount = bar->GetMenuItemCount();
    view = FindMenuItemByCaption(bar, "&View");
    if (CMenu* v = view >= 0 ? bar->GetSubMenu(view) : nullptr) {
        viewPoint = FindMenuItemByCaption(v, "&View Point");
        transformation = FindMenuItemByCaption(v, "&Transformation");
        show2D = FindMenuItemByCaption(v, "Show &2D View");
        render3D = FindMenuItemByCaption(v, "Render &3D View");
        show3D = FindMenuItemByCaption(v, "Show &3D View");
        render2D = FindMenuItemByCaption(v, "Render &2D View");
        texture = FindMenuItemByCaption(v, "Text&ure");
        showDeformation = FindMenuItemByCaption(v, "Show &Deformation");
        showTension = FindMenuItemByCaption(v, "Show &Tension");
        if (CMenu* s = show3D >= 0 ? v->GetSubMenu(show3D) : nullptr) {
            show3DRenderMode = FindMenuItemByCaption(s, "&Render Mode");
            show3DCurvature = FindMenuItemByCaption(s, "Show &Curvature");
        }
        if (CMenu* t = texture >= 0 ? v->GetSubMenu(texture) : nullptr) {
            textureCopy = FindMenuItemByCaption(t, "&Copy Texture Setting\tCtrl+Shift+C");
            texturePaste = FindMenuItemByCaption(t, "&Paste Texture Setting\tCtrl+Shift+V");
        }
    }
    tool3D = FindMenuItemByCaption(bar, "&Tool 3D");
    if (tool3D >= 0) {
        Sub(bar, tool3D, "&Measurement", &tool3DMeasure);
        Sub(bar, tool3D, "&Template", &tool3DTemplate);
    }
    // The space after "2D" belongs to the caption; without it the exact search returns -1 and
    // tool2DMeasure stays -1 too.
    tool2D = FindMenuItemByCaption(bar, "T&ool 2D ");
    if (tool2D >= 0) Sub(bar, tool2D, "&Measurement", &tool2DMeasure);
}
