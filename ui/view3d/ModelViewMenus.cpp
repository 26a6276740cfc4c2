// The 3D view's own navigation cursors and the refresh of the main window's menu by caption.
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "platform/ui/Frame.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

namespace {

// Addresses the item by position, not by command id, so submenus can be switched too. A missing
// menu or a negative position is ignored, which lets callers pass lookups unchecked.
void EnableAt(CMenu* menu, int pos, bool enabled) {
    if (!menu || pos < 0) return;
    menu->EnableMenuItem(UINT(pos), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

// Never grays an item: callers use it where an unmet condition has to leave the present state
// alone.
void EnableOnly(CMenu* menu, int pos) {
    if (menu && pos >= 0) menu->EnableMenuItem(UINT(pos), MF_BYPOSITION | MF_ENABLED);
}

// Passes a missing menu or position on as null, so that lookups can be nested without checks in
// between.
CMenu* SubAt(CMenu* menu, int pos) { return menu && pos >= 0 ? menu->GetSubMenu(pos) : nullptr; }

} // namespace

void CModelView::ShowNavigationCursor(int op) {
    // The numbers match those DetectNavigation assigns: 0 rotates, 1 moves, and anything else,
    // such as 2 for zoom, gets cursor 112.
    const unsigned id = op == 0 ? 109 : op == 1 ? 320 : 112;
    // If the cursor cannot be loaded, the current one stays.
    if (HCURSOR c = ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id))) ::SetCursor(c);
}

void CModelView::UpdateMenuByCaption() {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CMenu* bar = main ? main->GetMenu() : nullptr;
    if (!bar) return;
    CMenuCaptionPositions& p = m_MenuPositions;
    // The positions belong to one particular menu bar and are searched again only when the bar is
    // a different one.
    if (!p.IsFor(bar)) p.Find(bar);

    qorb::ZModel* model = GetModel();
    const bool hasModel = model != nullptr;
    // Being active counts only together with a model, so the items tied to it need no second
    // check.
    const bool active = hasModel && IsActive();
    if (CMenu* view = SubAt(bar, p.view)) {
        EnableAt(view, p.viewPoint, active);
        EnableAt(view, p.transformation, hasModel);
        EnableAt(view, p.show2D, hasModel);
        EnableAt(view, p.render3D, hasModel);
        EnableAt(view, p.show3D, active);
        if (active) {
            CMenu* show3D = SubAt(view, p.show3D);
            EnableOnly(show3D, p.show3DRenderMode);
            EnableOnly(show3D, p.show3DCurvature);
        }
        // The reverse of the 3D items: it needs a model but is available only while this view is
        // not active.
        EnableAt(view, p.render2D, hasModel && !IsActive());
        EnableAt(view, p.texture, hasModel);
        if (hasModel) {
            const qorb::CToyMesh* piece = model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
            if (piece && piece->IsHasTexFile()) EnableOnly(SubAt(view, p.texture), p.textureCopy);
            // The paste item waits for the document's copied texture setting.
        }
        EnableAt(view, p.showDeformation, false);
        // A single entry is not enough, in line with the area tool, which does not count the last
        // entry as a piece.
        EnableAt(view, p.showTension, hasModel && model->GetUnwrappedMeshSize() > 1);
    }
    if (CMenu* tool3D = SubAt(bar, p.tool3D)) {
        EnableAt(tool3D, p.tool3DMeasure, hasModel);
        EnableAt(tool3D, p.tool3DTemplate, hasModel);
    }
    EnableAt(SubAt(bar, p.tool2D), p.tool2DMeasure, hasModel);
}
