// Relations between the pieces of a design.
#include "core/flatten/PieceRelations.h"

using qorb::CToyMesh;

// Looks for an earlier copy of piece n by cheap checks, namely vertex count, layer and two sample
// vertices, and stops at the first piece that passes them all.
bool IsExistSameMesh(const qorb::cvector<CToyMesh*>& pieces, int n, int& index) {
    index = -1;
    if (n < 0 || n >= int(pieces.size()) || !pieces[n]) return false;
    const CToyMesh& piece = *pieces[n];
    const int count = piece.GetVSize();
    if (count == 0) return false;
    for (int i = 0; i < n; ++i) {
        const CToyMesh* other = pieces[i];
        if (!other || other->GetVSize() != count) continue;
        if (other->GetUnwrappedMeshLayerId() != piece.GetUnwrappedMeshLayerId()) continue;
        if ((other->GetV(0).Co3d() - piece.GetV(0).Co3d()).GetLength() >= 1e-4) continue;
        if ((other->GetV(count / 2).Co3d() - piece.GetV(count / 2).Co3d()).GetLength() >= 1e-4) continue;
        // Normals of opposite sign in 2D, such as 1 and -1, have a negative product, which tells a
        // mirrored copy.
        if (other->GetFSize() > 0 && piece.GetFSize() > 0 &&
            other->GetF(0).NormIn2D() * piece.GetF(0).NormIn2D() < 0)
            index = i;
        return true;
    }
    return false;
}
