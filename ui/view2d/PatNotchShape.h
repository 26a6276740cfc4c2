#pragma once
// The shapes of the notches as the 2D view draws and picks them, and the checks that a notch read
// from a file names a line or faces of its piece before anything draws, picks or moves it.
#include "core/piece/Annotations.h"
#include "qorb/Pnt.h"
#include "ui/view2d/PiecePickIndex.h"

namespace qorb {
class CToyMesh;
class ZModel;
}

// The current piece of the design, which the notch, button-hole and dart tools edit: null without
// one or when it is the trailing work slot; index (when given) gets its place in the list.
qorb::CToyMesh* EditedPiece(qorb::ZModel* model, int* index = nullptr);

// The 2D notch sits on one of the piece's boundary lines.
bool IsNotch2DOnPiece(const qorb::CNotch2D& notch, const qorb::CToyMesh& piece);
// Every face of the notch on a cut line is one of the piece's.
bool IsNotch3DOnPiece(const qorb::CNotch3D& notch, const qorb::CToyMesh& piece);

// Draws a notch of shape (0 filled triangle of the corners, 1 a slit of length from corner 0 towards
// the middle of corners 1 and 2, 2 two slits from corners 1 and 2 parallel to that one) at height z.
void DrawNotchShape(int shape, double length, const qorb::Pnt3 corners[3], double z);
// A regular octagon of radius r around c at height z, filled or as its outline.
void DrawNotchOctagon(const qorb::Pnt3& c, double r, bool filled, double z);
// The box of everything DrawNotchShape may draw for the corners, widened by margin (the radius of an
// octagon drawn at corner 0, say).
CPiecePickIndex::Box NotchShapeBox(const qorb::Pnt3 corners[3], double length, double margin);
