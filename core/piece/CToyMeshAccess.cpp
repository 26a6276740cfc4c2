// Settings of a piece reached beside the plain accessors: the texture name test and the texture
// coordinates from the pattern, the feature lines mapped into the pattern, and the order of traces.
#include <algorithm>
#include <cmath>

#include "core/piece/CToyMesh.h"

namespace qorb {

bool CToyMesh::IsHasTexFile() const {
    // Characters, not bytes: a one-character Chinese name is still too short.
    int chars = 0;
    for (int i = 0; i < m_TexFileName.len() && chars < 2; ++i)
        if ((static_cast<unsigned char>(m_TexFileName.at(i)) & 0xC0) != 0x80) ++chars;
    return chars > 1;
}

void CToyMesh::CalculateVertST(double size) {
    const double d = std::floor(size);
    // floor of a size below 1 is 0: no texture scale, so the coordinates stay as they were.
    if (!(d >= 1)) return;
    for (ZVert& v : m_vertices) v.UV() = Pnt2(v.Co2d().x / d, -v.Co2d().y / d);
    m_bHasTexCoord = true;
}

void CToyMesh::Compute2DPtsOfFeaLine() {
    _FacePointInfo& fp = m_FeaLinePts;
    if (fp.faceIds.size() <= 1 || fp.has2D) return;
    const int n = int(fp.faceIds.size());
    // Face ids come from files; one that names no face would be read through.
    for (int f : fp.faceIds)
        if (f != -1 && (f < 0 || f >= GetFSize())) return;
    if (int(fp.bary.size()) < n) return;

    if (fp.pts2D.size() > 1) {
        const int located = int(std::count_if(fp.faceIds.begin(), fp.faceIds.end(), [](int f) { return f != -1; }));
        if (located != int(fp.pts2D.size())) return;
        int k = 0;
        for (int i = 0; i < n; ++i) {
            if (fp.faceIds[i] == -1) continue;
            double w0 = 0, w1 = 0, w2 = 0;
            Get2DBaryInfo(fp.pts2D[k++], fp.faceIds[i], w0, w1, w2);
            fp.bary[i] = Pnt3(w0, w1, w2);
        }
        fp.pts2D.clear();
    }
    auto inPattern = [&](int i) {
        const ZFace& face = GetF(fp.faceIds[i]);
        const Pnt3& w = fp.bary[i];
        return GetV(face.p(0)).Co2d() * w.x + GetV(face.p(1)).Co2d() * w.y + GetV(face.p(2)).Co2d() * w.z;
    };
    for (int i = 0; i + 1 < n; ++i) {
        if (fp.faceIds[i] == -1 || fp.faceIds[i + 1] == -1) continue;
        fp.pts2D.push_back(inPattern(i));
        fp.pts2D.push_back(inPattern(i + 1));
    }
    fp.has2D = true;
}

void CToyMesh::DeleteOneFeatureLine(int k) {
    _FacePointInfo& fp = m_FeaLinePts;
    if (k < 0 || k >= int(fp.pts2D.size()) / 2) return;
    auto eraseRange = [](auto& list, int from, int count) {
        const int end = std::min(int(list.size()), from + count);
        if (from < end) list.erase(list.begin() + from, list.begin() + end);
    };
    eraseRange(fp.faceIds, 3 * k, 3);
    eraseRange(fp.bary, 3 * k, 3);
    eraseRange(fp.pts2D, 2 * k, 2);
}

void CToyMesh::SortClineInfo2D(cvector<_clineInformIn2D>& traces) {
    std::stable_sort(traces.begin(), traces.end(),
                     [](const _clineInformIn2D& a, const _clineInformIn2D& b) { return a.sortKey < b.sortKey; });
}

}  // namespace qorb
