#pragma once
// The text labels and texture-paint settings that a piece carries. Their records belong to the pattern
// code; until they are in the tree the piece holds these empty stand-ins, which it keeps and copies
// like the real members. Joining the real records changes only this file.

namespace qorb {

struct PieceTextLabelStandIn {};
struct PieceTexPaintStandIn {};

using PieceTextLabel = PieceTextLabelStandIn;  // C2DText
using PieceTexPaint = PieceTexPaintStandIn;    // TexPaint

}  // namespace qorb
