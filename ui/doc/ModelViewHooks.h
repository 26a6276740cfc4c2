#pragma once
// What the document asks of its 3D view when a design arrives (loaded, imported or made new) or is
// closed. The view gives the document this narrow interface, so the document needs none of the view's
// headers.
#include "qorb/cvector.h"

class CModelViewHooks {
public:
    // Fits the whole model into the pane.
    virtual void ZoomToModel() = 0;
    // The line colour of each layer (red in the low byte), index = layer.
    virtual void TakeLayerColors(const qorb::cvector<unsigned long>& colors) = 0;

    // The editing engine bound afresh to the document (no step to undo, notch ids from its pieces,
    // their textures loaded again), the display lists deleted and the per-design state of the view reset.
    virtual void BindToDesign() = 0;
    // Before the document lets its design go: the view empties its scene.
    virtual void ClearScene() = 0;
    // The window's corners at the default zoom into the document's view corners (the fit of an
    // imported mesh is taken from them).
    virtual void FitViewToScale() {}
    // The view's current texture file onto every piece (all) or the selected pieces, as one undo step.
    virtual void ApplyTextureFile(bool /*all*/) {}

protected:
    ~CModelViewHooks() = default;
};
