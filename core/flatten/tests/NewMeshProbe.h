/*
 * Forwards calls to the steps of CNewMesh that tests cannot call directly, adding no logic of its
 * own. The probe works on the caller's object, so changes made through it show in that object's
 * public tables, and tests can mix both kinds of call.
 */
#pragma once
// Reaches the private steps of the re-meshing object for the tests.
#include "core/flatten/CNewMesh.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class NewMeshProbe {
public:
    explicit NewMeshProbe(CNewMesh& n) : n(n) {}
    int GetSide(int line, int vertex) const { return n.GetSide(line, vertex); }
    void SetSide(int line, int side, int vertex) { n.SetSide(line, side, vertex); }
    // Returns the ids by value instead of through an output argument, with the first argument
    // fixed at 0.
    cvector<int> Copies(const _IntersectionPoint& p) const {
        cvector<int> ids;
        n.GetCopiedIntersectPtIdx(0, p, ids);
        return ids;
    }
    void Push(int face, const _IntersectionPoint& p, int side, bool paired) { n.PushDuplicatedPt(face, p, side, paired); }
    bool ResetBoundaryFlag() { return n.ResetBoundaryFlag(); }
    void LabelLeftAndRightPts(const CSeamLine& net) { n.LabelLeftAndRightPts(net); }
    int Exchange(int vertex, const CSeamLine& net, const _Polygon& polygon, _IntersectionPoint& point, int& index,
                 int face) {
        return n.ExchangeIntersectionInfo(vertex, net, polygon, point, index, face);
    }
    bool EndOnDart(const _Polygon& polygon, const CSeamLine& net, int face, int pointId, int& counterpart) {
        return n.HandleEndPtOnDart(polygon, net, face, pointId, counterpart);
    }
    static double TurningAngle(const Pnt3& nrm, const Pnt3& prev, const Pnt3& cur, const Pnt3& cand) {
        return CNewMesh::TurningAngle(nrm, prev, cur, cand);
    }

private:
    // A reference, not a copy: the re-meshing object must outlive the probe.
    CNewMesh& n;
};

}  // namespace qorb
