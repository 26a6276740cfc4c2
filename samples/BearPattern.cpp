// The pattern of one flattened bear piece, made with the piece's own operations: outline splines
// from its boundary, seam allowance, a notch at the middle of every outline spline, a grain line up
// the piece and its name.
#include <cmath>
#include <cstring>

#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

std::string MakePattern(qorb::CToyMesh& t, const std::string& name, double seamWidth) {
    t.m_bUnwrapped = true;
    t.m_PatternName = CString(name.c_str());
    // Normals as a design read gives them, so that what is saved reads back the same.
    t.CreateEdgeInfoOfMesh();
    t.ComputeNormals(false, true);
    t.DetectAndAdjustNormal(false, nullptr);
    t.SetBoundaryFlag(0, 0, 0);
    t.Initialize2DNormal();

    // Outline splines along the boundary loop, cut at its corners.
    const int first = t.FindFirstBoundaryEdge();
    if (first < 0) return name + ": no boundary";
    qorb::cvector<bool> used(t.GetESize(), false);
    const qorb::cvector<int> loop = t.GerBoundPtsOfMs(used, first);
    if (loop.size() < 4 || loop[0] != loop[loop.size() - 1]) return name + ": boundary does not close";
    t.CreateSplineFromBoundPts(loop);
    if (t.GetSplineSize() == 0) return name + ": no outline spline";
    for (int i = 0; i < t.GetSplineSize(); ++i) {
        qorb::CSpline& s = t.GetSpline(i);
        s.m_dStartSeamWidth = s.m_dEndSeamWidth = seamWidth;
        s.m_nStartCornerType = s.m_nEndCornerType = 1;
    }
    t.ConvertAllSpls2Lines();
    const int outlineCount = t.GetSplineSize();
    for (int i = 0; i < t.GetLineSize(); ++i) {
        t.GetLine(i).lineType = 2;
        t.GetLine(i).innerId = i;
    }
    if (!t.CheckBoundaryValidity()) return name + ": outline splines do not join";
    qorb::cvector<qorb::cvector<int>> loops;
    if (!t.GetBoundLines(loops) || loops.size() == 0) return name + ": no outline loop";
    t.GenerateSeamMarginForPickedBoundary(loops);
    if (!t.HasSeamBoundary()) return name + ": no seam allowance";
    t.MakeDirOfLines();

    // A notch halfway along each outline line.
    for (int i = 0; i < outlineCount; ++i) {
        qorb::CNotch2D n;
        n.shape = 1;
        n.length = 5.0;
        n.lineIndex = i;
        n.lineParam = 0.5;
        t.m_Notch2D.push_back(n);
        t.Update2DNotchOnMoveLine(i, t.ObtainLengthOfSelLine(i));
    }

    // Grain line: up the piece from its central face, along the model's up direction.
    const int centre = t.GetCentralTriFaceId();
    if (centre < 0) return name + ": no central face";
    const qorb::ZFace& cf = t.GetF(centre);
    const Pnt3 start = (t.GetV(cf.GetIndex(0)).Co3d() + t.GetV(cf.GetIndex(1)).Co3d() + t.GetV(cf.GetIndex(2)).Co3d()) / 3;
    const Pnt3 normal = t.ComputeFaceNormal(centre);
    Pnt3 up(0, 0, 1);
    up = (up - normal * (up.x * normal.x + up.y * normal.y + up.z * normal.z)).Normalize();
    const Pnt3 plane(up.y * normal.z - up.z * normal.y, up.z * normal.x - up.x * normal.z,
                     up.x * normal.y - up.y * normal.x);
    const qorb::Pnt4 box = t.ComputeBoundingBox2D(true, false);
    qorb::CGline grain;
    double used3 = 0;
    if (!grain.CreateInsideArrow(&t, plane, up, 0.35 * (box.w - box.y), start, centre, used3))
        return name + ": grain line failed";
    grain.headPlacement = 2;
    grain.trunkMethod = 1;  // the trunk is a plane section
    t.AddAnArrow(grain);
    t.CreateDirOfArrow2D();

    // The name, at the middle of the pattern.
    LOGFONTA font{};
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = 134;  // GB2312
    std::strncpy(font.lfFaceName, "SimSun", sizeof font.lfFaceName - 1);
    const Pnt3 at((box.x + box.z) / 2, box.y + 0.3 * (box.w - box.y), 0);
    t.m_Texts.push_back(qorb::PieceTextLabel(CString(name.c_str()), at, font, t.m_MeshId, 0, 0,
                                             -font.lfHeight * 45.0 / 32.0, 0x000000));
    return {};
}

}  // namespace bear
