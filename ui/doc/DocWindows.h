#pragma once
// What the document asks of the window it is shown in: its frame and its 3D and 2D views. The document
// lies below the windows, so it reaches them through this interface, which the frame implements over
// its panes and hands to the document (CWyDoc::m_pWindows) when it creates them. Until then there is
// no window and the document's calls on it do nothing.
#include <string>

class CGLView;

class CDocWindows {
public:
    virtual ~CDocWindows() = default;

    // ---- frame: active pane and toolbars ----
    virtual bool IsModelViewActive() const = 0;
    virtual bool IsPatViewActive() const = 0;
    virtual void SetModelViewActive() = 0;
    virtual void SetPatViewActive() = 0;
    // Shows the texture toolbar unless it is shown.
    virtual void ShowTextureToolbar() = 0;
    // Hides the texture toolbar when it is shown, as its toggle does: the 3D view goes back to the
    // wire or shaded mode it remembered.
    virtual void HideTextureToolbar() {}
    // The frame's three-pane splitter collapses its pane (0: the 3D pane, 1: the 2D and layout
    // panes), or opens it again when it is collapsed.
    virtual void ToggleSplitterPane(int pane) { (void)pane; }

    // ---- 3D view: analysis display ----
    virtual bool IsDeformColorShown() const = 0;
    // The second colour-scaled display.
    virtual bool IsColorScaleShown() const = 0;
    // The deformation-colour switch and the four other analysis switches off, the colour-scale window
    // hidden when it exists.
    virtual void SwitchAnalysisOff() = 0;
    virtual void ShowColorScaleDlg() = 0;
    virtual void UpdateDeformColors() = 0;
    // The colour-scale window destroyed and the view's pointer to it cleared (the design's resources go).
    virtual void DestroyColorScaleDlg() = 0;

    // The view whose picture a snapshot takes: the 3D view when it is active, else the 2D view when it
    // is, else the 3D view; null without one.
    virtual CGLView* SnapshotView() const { return nullptr; }

    // ---- 3D view: background image ----
    // Centres an image of width x height pixels in the view, fitted into it, and shows it.
    virtual void PlaceBackgroundImage(int width, int height) { (void)width, (void)height; }

    // ---- 2D view ----
    virtual int GetPatToolMode() const = 0;
    // Hides the modeless seam-allowance dialog when it exists.
    virtual void HideSeamDialog() = 0;
    // Empties the 2D view's clipboard of pieces: a new or another design has nothing to paste.
    virtual void ClearPatClipboard() {}
    // Shows the 2D view's lines, points, texts and the other items again, as a loaded design shows them.
    virtual void InitPatRenderFlag() {}

    // ---- status bar ----
    // The design was saved into the file at path: the user is told so.
    virtual void ShowSaved(const std::string& path) { (void)path; }

    // ---- settings ----
    // The auto-save dialog run on these values; true (and both set) on OK.
    virtual bool RunAutoSaveDlg(int& minutes, int& autoSave) { (void)minutes, (void)autoSave; return false; }
    // Timer 10 on the layout view's window, (re)started with this interval.
    virtual void StartAutoSaveTimer(unsigned milliseconds) { (void)milliseconds; }
    // The 3D view's texture dialog destroyed (the design's resources go).
    virtual void DestroyTextureDlg() {}
    // The 2D view's layout dialog destroyed and its layout display ended (the design's resources go).
    virtual void DestroyLayoutDlg() {}
    // A shown piece has a line the 2D view shows (or, with featureLinesToo, feature lines it shows).
    virtual bool IsAnyLineShown(bool featureLinesToo) const { (void)featureLinesToo; return false; }
};
