#pragma once
// Where the items that the 3D view enables by caption sit in the main window's menu. Finding them
// means comparing every caption of three submenus, so it is done once per menu, not on every frame.
class CMenu;

// The position of the first item whose text is exactly text; -1 when none (or no items). The frame's
// FindMenuItem is this search.
int FindMenuItemByCaption(CMenu* menu, const char* text);

struct CMenuCaptionPositions {
    // The menu bar these positions belong to and its item count then; another menu (or a changed
    // bar) is searched again.
    const void* menu = nullptr;
    int itemCount = -1;

    // -1: the caption is not in the menu.
    int view = -1;
    int viewPoint = -1, transformation = -1, show2D = -1, render3D = -1, show3D = -1, render2D = -1;
    int texture = -1, showDeformation = -1, showTension = -1;
    int show3DRenderMode = -1, show3DCurvature = -1;      // in "Show &3D View"
    int textureCopy = -1, texturePaste = -1;              // in "Text&ure"
    int tool3D = -1, tool3DMeasure = -1, tool3DTemplate = -1;
    int tool2D = -1, tool2DMeasure = -1;

    // Whether the positions were found in this bar as it is now.
    bool IsFor(CMenu* bar) const;
    // Searches the bar (null: nothing is found).
    void Find(CMenu* bar);
};
