// Resizing a whole design: every 3D position of the model mesh, the pieces, the cut lines and the
// surface splines is multiplied axis by axis, once each; a uniform resize also scales the flattened
// patterns. Barycentric records stay as they are: they do not change under a linear map.
#include <cmath>

#include "model/ZModel.h"

namespace qorb {

namespace {

struct AxisScale {
    Pnt3 f;
    void operator()(Pnt3& p) const {
        p.x *= f.x;
        p.y *= f.y;
        p.z *= f.z;
    }
    // A normal goes with the inverse map; kept unit length.
    Pnt3 Normal(const Pnt3& n) const {
        Pnt3 m(n.x / f.x, n.y / f.y, n.z / f.z);
        const double l = m.GetLength();
        return l > 0 ? m / l : n;
    }
    // A direction goes with the map itself.
    Pnt3 Direction(const Pnt3& d) const {
        Pnt3 m(d.x * f.x, d.y * f.y, d.z * f.z);
        const double l = m.GetLength();
        return l > 0 ? m / l : d;
    }
};

void ScaleAll(cvector<Pnt3>& pts, const AxisScale& s) {
    for (Pnt3& p : pts) s(p);
}

void ScaleLine(C3DLine& l, const AxisScale& s) {
    s(l.cpt[0]);
    s(l.cpt[1]);
    ScaleAll(l.ipts, s);
    ScaleAll(l.interp, s);
    for (CInterSectInfoOfCline& c : l.interSectInfos) s(c.pt);
    for (_SubClineInfo& sub : l.subClines) {
        s(sub.cpt[0]);
        s(sub.cpt[1]);
        ScaleAll(sub.ipts, s);
    }
    for (_LineSegment& seg : l.lnSegments) {
        s(seg.start);
        s(seg.end);
    }
    l.norm = s.Normal(l.norm);
}

void ScaleSpline(CSpline& spl, const AxisScale& s) {
    ScaleAll(spl.GetCtrlPointArr(), s);
    for (int i = 0; i < spl.GetTangentCount(); ++i) spl.SetTangentOfCtrlPnt(i, s.Direction(spl.GetTangentOfCtrlPnt(i)));
    spl.SetCtrlPointArr(spl.GetCtrlPointArr());  // the curve's cached lengths go
}

void ScaleMeshVertices(ZBaseMesh& mesh, const AxisScale& s) {
    for (int i = 0, n = mesh.GetVSize(); i < n; ++i) s(mesh.GetV(i).Co3d());
    mesh.MarkGeometryChanged();
    mesh.ResetRect();
    mesh.ResetCentre();
    mesh.m_box3DValid = false;
}

// A piece's 3D side: its vertices and what is drawn on its surface.
void ScalePiece3D(CToyMesh& piece, const AxisScale& s) {
    ScaleMeshVertices(piece, s);
    for (CMarkPoint& m : piece.m_MarkPts)
        for (Pnt3& p : m.ctrlPts) s(p);
    for (CNotch3D& n : piece.m_Notch3D)
        for (C3DLine& l : n.lines) ScaleLine(l, s);
    for (CGline& g : piece.m_Arrows) {
        for (Pnt3& p : g.endPts) s(p);
        for (cvector<Pnt3>& part : g.partPts) ScaleAll(part, s);
        g.planeNormal = s.Normal(g.planeNormal);
    }
    for (CFreehandLine& pl : piece.m_PencilLines) ScaleAll(pl.pts3D, s);
}

}  // namespace

bool ZModel::ScaleModel(double fx, double fy, double fz) {
    if (!(std::isfinite(fx) && std::isfinite(fy) && std::isfinite(fz) && fx > 0 && fy > 0 && fz > 0)) return false;
    const AxisScale s{Pnt3(fx, fy, fz)};
    ScaleMeshVertices(m_Model, s);
    m_Model.ComputeNormals(false, true);
    m_Model.UpdatePaintFaceInfo();
    for (C3DLine& l : m_CutLine.clines) ScaleLine(l, s);
    for (C3DLine& l : m_CutLine.splitClines) ScaleLine(l, s);
    m_CutLine.SetLinesChangedFlag();
    for (C3DSpline& spl : m_FitSplines) {
        ScaleSpline(spl, s);
        ScaleAll(spl.m_PathPts, s);
        ScaleAll(spl.m_DivPts, s);
        for (C3DLine& l : spl.m_Clines) ScaleLine(l, s);
    }
    m_bModelBoxValid = false;
    GetBoxOfModel();
    return true;
}

bool ZModel::ScaleDesign(double f) {
    if (!ScaleModel(f, f, f)) return false;
    const AxisScale s{Pnt3(f, f, f)};
    for (cvector<CToyMesh*>* list : {&m_UnwrappedMeshes, &m_RefinedMeshes})
        for (CToyMesh* piece : *list) {
            if (!piece) continue;
            ScalePiece3D(*piece, s);
            piece->Scale2D(f);
        }
    // The patterns are the pieces' drawings again, where they lay.
    for (CPattern& p : m_XPatterns) {
        const CToyMesh* piece = GetZMeshFromPatternID(p.m_MeshId);
        if (!piece) continue;
        p.GetPatternFromZMesh(piece);
        p.m_bBoxValid = false;
    }
    m_bTexLengthCalculated = false;
    return true;
}

}  // namespace qorb
