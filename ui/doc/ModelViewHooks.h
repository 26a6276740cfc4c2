#pragma once
// What the document asks of its 3D view once a design has arrived (loaded or imported). The view
// gives the document this narrow interface, so the document needs none of the view's headers.
#include "qorb/cvector.h"

class CModelViewHooks {
public:
    // Fits the whole model into the pane.
    virtual void ZoomToModel() = 0;
    // The line colour of each layer (red in the low byte), index = layer.
    virtual void TakeLayerColors(const qorb::cvector<unsigned long>& colors) = 0;

protected:
    ~CModelViewHooks() = default;
};
