#pragma once
// Relations between the pieces of a design.
#include "core/piece/CToyMesh.h"
#include "qorb/cvector.h"

// Whether piece n repeats one of the pieces before it (same vertex count and layer, first and middle
// vertices within 1e-4 in 3D). index becomes that piece when it is a mirrored copy (first faces laid
// the other way round in 2D), else -1.
bool IsExistSameMesh(const qorb::cvector<qorb::CToyMesh*>& pieces, int n, int& index);
