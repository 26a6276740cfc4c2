#pragma once
// A design for the seam edits: a sphere of radius 100 as the model mesh, layers 0 (current), 1
// (shown) and 2 (hidden), one piece (id 1) that can carry notches, in a real 3D view whose tool mode
// the tests set. Lines and fit splines are made by the network's and the model's own operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/ZModel.h"
#include "qorb/Stream.h"
#include "testsupport/SphereMesh.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/tests/ViewWindow.h"

namespace seamfix {

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

inline std::vector<int> V(const cvector<int>& c) { return std::vector<int>(c.begin(), c.end()); }

class SeamEdit : public ::testing::Test {
protected:
    void SetUp() override {
        auto model = std::make_unique<qorb::ZModel>();
        qorb::ZBaseMesh sphere;
        corvane::testing::AddSphere(sphere, Pnt3(0, 0, 0), 100, 24, 48);
        sphere.CreateEdgeInfoOfMesh();
        model->SetZModelMesh(sphere);
        model->Get3DMesh().ComputeNormals(false, true);
        model->AddLayer();
        model->AddLayer();
        model->SetLayerHide(2);
        model->SetCurLayerId(0);
        auto* piece = new qorb::CToyMesh;
        piece->m_MeshId = 1;
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
        w.doc.State().AdoptModel(std::move(model));
        w.doc.BindViewsToDesign();
    }
    CModelEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.doc.GetModel(); }
    qorb::CSeamLine& Net() { return M().GetCutLine(); }
    qorb::CToyMesh& Mesh() { return M().Get3DMesh(); }
    _PendingUndo& Pending() { return w.doc.State().m_Pending; }
    qorb::CToyMesh& Piece() { return *w.doc.GetUnwrappedMesh(0); }

    // The surface point in direction (x, y, z) from the centre, on the face whose centre is nearest.
    struct At {
        Pnt3 p;
        int face;
    };
    At Surface(double x, double y, double z) {
        const Pnt3 target = Pnt3(x, y, z).Normalize() * 100.0;
        int best = -1;
        double bd = 1e300;
        for (int f = 0; f < Mesh().GetFSize(); ++f) {
            const double d = (Centre(f) - target).GetLength();
            if (d < bd) {
                bd = d;
                best = f;
            }
        }
        return {Centre(best), best};
    }
    Pnt3 Centre(int f) {
        const qorb::ZFace& face = Mesh().GetF(f);
        return (Mesh().GetV(face.GetIndex(0)).Co3d() + Mesh().GetV(face.GetIndex(1)).Co3d() +
                Mesh().GetV(face.GetIndex(2)).Co3d()) *
               (1.0 / 3);
    }
    // A plane-section line between two surface points, admitted by the network; its index.
    int AddLine(const At& a, const At& b, int layer = 0, int type = C3DLine::kCuttingLine) {
        const Pnt3 n = Mesh().GetIntersectingPlaneNormal(a.p, a.face, b.p, b.face);
        bool exists = false;
        const unsigned before = Net().GetCLineSize();
        EXPECT_TRUE(Net().CreateCLine(&Mesh(), unsigned(a.face), a.p, unsigned(b.face), b.p, n, type, layer, exists));
        EXPECT_EQ(Net().GetCLineSize(), before + 1);
        return int(Net().GetCLineSize()) - 1;
    }
    // A fit spline through the points on the current layer, as the curve tool makes one; its index.
    int AddSpline(const std::vector<At>& at, bool close = false, bool dart = false) {
        cvector<Pnt3> pts;
        cvector<int> faces;
        for (const At& a : at) {
            pts.push_back(a.p);
            faces.push_back(a.face);
        }
        C3DSpline s(pts, faces, M().GetCurLayerId(), close);
        s.SetDartFlag(dart);
        EXPECT_TRUE(s.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(Mesh(), 0));
        EXPECT_TRUE(M().Add3DSplineClinesToCutLine(s, dart));
        s.SetID(M().GetNewFitSplineID());
        M().AddA3DSpline(s);
        return M().GetFitsplineVarraySize() - 1;
    }
    // A notch of piece 1 on the line of index i.
    void NotchOn(int i, int markId) {
        qorb::CNotch3D n;
        n.clineId = Net().GetCLine(unsigned(i)).id;
        n.markId = markId;
        n.groupId = markId;
        Piece().m_Notch3D.push_back(n);
    }
    // The design's seams as the records the writers make: network, fit splines, the piece's notches.
    std::string Saved() {
        qorb::CmemStream s;
        EXPECT_TRUE(Net().SaveV100(s));
        for (const C3DSpline& sp : M().Get3DSplineArray()) sp.SaveV100(s);
        for (const qorb::CNotch3D& n : Piece().m_Notch3D) n.SaveV100(s);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    // The codes of the step that undo takes back next.
    std::vector<int> LastCodes() { return V(E().m_undo.GetStepCodes(E().m_undo.GetCurrentStep())); }
    int IndexOf(int id) { return Net().GetClineIdBySplId(id); }
    // Whether any line's crossing records or crossing groups name the id.
    bool Named(int id) {
        for (const C3DLine& l : Net().clines) {
            if (std::count(l.interClineIds.begin(), l.interClineIds.end(), id)) return true;
            for (const qorb::CInterSectInfoOfCline& g : l.interSectInfos)
                if (std::count(g.clineIds.begin(), g.clineIds.end(), id)) return true;
        }
        return false;
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (const C3DLine& l : Net().clines) ids.push_back(l.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w{false};
};

}  // namespace seamfix
