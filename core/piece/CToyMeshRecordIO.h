#pragma once
// Steps shared by the readers of the piece's record forms.
#include <cstdint>

#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class CStreamBaseI;
class CToyMesh;
class CFreehandLine;
class TagReader;
class ZBaseMesh;

namespace piecerec {

// Raw bytes up to and including the next line end (at most 2000).
void SkipLine(CStreamBaseI& is);
// A count of nested records, each at least its end tag long.
std::uint32_t NestedCount(TagReader& r);
// The last component of a stored path ("." and ".." give none); changed tells whether it was cut.
String FileNameOnly(const String& name, bool& changed);
// The three texture rectangles of every face's paint record, then the paint geometry.
void FillPaintQuads(CToyMesh& m);
bool FacesValid(const ZBaseMesh& m);
// Pencil-line points whose face names none of the mesh take a neighbour's face, or -1.
bool RepairPencilFaces(const ZBaseMesh& m, cvector<CFreehandLine>& lines);
// How the older form's arrow block ended; the arrows read stay in m.m_Arrows (a half-read one does
// not).
enum class ArrowBlockEnd { Arrows, NoArrows, Damaged };
ArrowBlockEnd ReadArrowBlock(CToyMesh& m, CStreamBaseI& is);
// The end of a read: original face ids from mfin when it numbers the faces, the faces checked, then
// edges and normals rebuilt; the design form also sets the boundary flags, paint quads and pencil
// faces.
bool FinishRead(CToyMesh& m, const cvector<int>* mfin, bool designForm);

}  // namespace piecerec
}  // namespace qorb
