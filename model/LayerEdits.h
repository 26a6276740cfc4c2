#pragma once
// What deleting or exchanging a layer does to the design's entities: the cut lines of the network,
// the surface splines and the pieces (with each piece's own cut lines and refined mesh) carry a
// layer index each. The layer records themselves (shown flags, colours, names) are the caller's.
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class ZModel;

// The index an entity carries only while two layers are being exchanged.
constexpr int kSwapLayerIndex = 1000000;

// The cut lines and splines on the layer go, those above it move down one layer. The pieces on it
// are deleted with their refined meshes, those above move down with their own lines and refined
// mesh; the model's trailing work piece is never deleted. The current layer, when above the layer,
// moves down too (not below 0); the layer count drops by one.
void RemoveLayerEntities(ZModel& model, int layer);

// Whether a line, spline or piece carries kSwapLayerIndex (a damaged or foreign design).
bool HasSwapLayerIndex(const ZModel& model);

// Entities on a move to b and those on b to a. False, with nothing changed, when an entity carries
// kSwapLayerIndex already.
bool SwapLayerEntities(ZModel& model, int a, int b);

// The name a new layer gets: "层 %.0f" of the number, or, when a layer has that name, "层 %.0f(%d)"
// with the first k = 0, 1, 2, ... that none has.
String NewLayerName(const cvector<String>& names, double number);

// Whether a name typed for a layer is only blanks, tabs and line feeds (or nothing).
bool IsBlankLayerName(const char* name);

}  // namespace qorb
