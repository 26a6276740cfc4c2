#pragma once
// What a document asks of the window that shows it: which of its panes is the active one.
class IDesignPanes {
public:
    virtual ~IDesignPanes() = default;
    // The 3D view (or the 2D view) becomes the active pane: its flag set, the others' cleared, the
    // splitters mark its pane.
    virtual void ActivateModelPane() = 0;
    virtual void ActivatePatPane() = 0;
    virtual bool IsModelPaneActive() const = 0;
    virtual bool IsPatPaneActive() const = 0;
};
