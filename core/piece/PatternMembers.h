#pragma once
// The text labels and texture-paint settings that a piece carries. Their records belong to the pattern
// code; the piece keeps and copies them whole.
#include "core/pattern/C2DText.h"
#include "core/pattern/TexPaint.h"

namespace qorb {

using PieceTextLabel = C2DText;
using PieceTexPaint = TexPaint;

}  // namespace qorb
