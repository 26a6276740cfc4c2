// The 2D engine's conversion of a step in the pattern plane into the texture's own directions.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/piece/CToyMesh.h"
#include "ui/view2d/PatEditEngine.h"

bool CPatEditEngine::ConvertXYToUV(qorb::CToyMesh* piece, qorb::Pnt3 d, qorb::Pnt3* out) {
    if (!piece || !out || piece->GetFSize() < 1 || !piece->m_bHasTexCoord) return false;
    const int nv = piece->GetVSize();
    auto valid = [&](int f) {
        const qorb::ZFace& face = piece->GetF(f);
        for (int k = 0; k < 3; ++k)
            if (face.p(k) < 0 || face.p(k) >= nv) return false;
        return true;
    };
    // The first face that faces up and is not a sliver; the last one when none is.
    int face = piece->GetFSize() - 1;
    for (int f = 0; f < piece->GetFSize(); ++f)
        if (valid(f) && piece->Compute2DFaceNormal(f) > 0 && piece->Get2DFaceArea(f) > 0.001) {
            face = f;
            break;
        }
    if (!valid(face)) return false;
    const qorb::ZFace& F = piece->GetF(face);
    qorb::Pnt3 uv[3], pos[3];
    double uMin = 1e6, uMax = -1e6;
    for (int k = 0; k < 3; ++k) {
        const qorb::ZVert& v = piece->GetV(F.p(k));
        uv[k] = qorb::Pnt3(v.UV().x, v.UV().y, 0);
        pos[k] = v.Co2d();
        uMin = std::min(uMin, uv[k].x);
        uMax = std::max(uMax, uv[k].x);
    }
    const qorb::Pnt3 uc = (uv[0] + uv[1] + uv[2]) * (1.0 / 3), pc = (pos[0] + pos[1] + pos[2]) * (1.0 / 3);
    const double step = (uMax - uMin) / 3;
    // A texture coordinate of the face's plane mapped to the pattern through the face's corners.
    auto toPlane = [&](const qorb::Pnt3& t) {
        const qorb::Pnt3 w = GetBaryCoordInTriangle(t, uv[0], uv[1], uv[2]);
        return pos[0] * w.x + pos[1] * w.y + pos[2] * w.z;
    };
    auto unit = [&](const qorb::Pnt3& p) {
        const double dx = p.x - pc.x, dy = p.y - pc.y, len = std::hypot(dx, dy);
        return len > 0 && std::isfinite(len) ? qorb::Pnt3(dx / len, dy / len, 0) : qorb::Pnt3(0, 0, 0);
    };
    const qorb::Pnt3 eu = unit(toPlane(uc + qorb::Pnt3(step, 0, 0))), ev = unit(toPlane(uc + qorb::Pnt3(0, step, 0)));
    *out = qorb::Pnt3(d.x * eu.x + d.y * eu.y, d.x * ev.x + d.y * ev.y, 0);
    return true;
}
