#include "core/slice/BBoxTree.h"

#include "core/mesh/ZBaseMesh.h"

#include <cmath>
#include <utility>
#include <vector>

using qorb::Pnt3;

TBBoxInternal::TBBoxInternal(int n, const TBBoxLeaf* leafArray) {
    kind = kInternal;
    box.SetEmpty();
    for (int i = 0; i < n; ++i) box.Include(leafArray[i].box);
}

TBBoxTree::~TBBoxTree() {
    delete[] leaves;
    delete[] nodes;
}

void TBBoxTree::BuildTree(TBBoxLeaf* leafArray, int n) {
    delete[] leaves;
    delete[] nodes;
    leaves = leafArray;
    leafCount = n > 0 ? n : 0;
    nodeCount = 0;
    nodes = leafCount > 0 ? new TBBoxInternal[leafCount] : nullptr;
    if (leafCount > 0) RecursiveTreeBuild(leafCount, leaves);
}

TBBoxInternal* TBBoxTree::RecursiveTreeBuild(int n, TBBoxLeaf* leafArray) {
    // Depth-first with an explicit stack, lower part first, so that node numbers come out as a
    // recursive build gives them while a badly balanced split cannot overflow the call stack.
    struct Task {
        int n;
        TBBoxLeaf* leaves;
        TBBoxNode** slot;
    };
    TBBoxInternal* first = nullptr;
    std::vector<Task> stack{{n, leafArray, nullptr}};
    while (!stack.empty()) {
        Task t = stack.back();
        stack.pop_back();
        TBBoxInternal* node = &nodes[nodeCount++];
        *node = TBBoxInternal(t.n, t.leaves);
        if (t.slot) *t.slot = node;
        if (!first) first = node;

        const Pnt3& h = node->box.half;
        int axis = (h.x >= h.y && h.x >= h.z) ? 0 : (h.y >= h.z ? 1 : 2);
        const double c = node->box.center[axis];
        int front = 0, last = t.n - 1;
        while (front <= last) {
            if (t.leaves[front].box.center[axis] < c)
                ++front;
            else
                std::swap(t.leaves[front], t.leaves[last--]);
        }
        int j = (front == 0 || front == t.n) ? t.n / 2 : front;

        // A one-leaf node has no lower part.
        node->lower = j == 0 ? nullptr : (j < 2 ? static_cast<TBBoxNode*>(&t.leaves[0]) : nullptr);
        node->upper = t.n - j < 2 ? static_cast<TBBoxNode*>(&t.leaves[j]) : nullptr;
        if (t.n - j >= 2) stack.push_back({t.n - j, t.leaves + j, &node->upper});
        if (j >= 2) stack.push_back({j, t.leaves, &node->lower});
    }
    return first;
}

bool Intersect(const TBBox& a, const TBBox& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.center[i] - b.center[i]) > a.half[i] + b.half[i]) return false;
    return true;
}

bool Intersect(const TPlane3& p, const TPlane3& q, TLine3& line) {
    Pnt3 dir = p.n.Cross(q.n);
    if (dir.GetLength() < 1e-6) return false;
    double t = p.n.dotmultiple(q.n);
    double u = 1.0 / (1.0 - t * t);
    double cp = -u * (p.d - t * q.d);
    double cq = -u * (q.d - t * p.d);
    line = TLine3(p.n * cp + q.n * cq, dir, false, false);
    return true;
}

bool Intersect2dBoundsCheck(const TLine3& l1, const TLine3& l2, int axis, double& t1, double& t2) {
    const int i = axis == 0 ? 1 : 0;
    const int j = axis == 2 ? 1 : 2;
    const Pnt3 &o1 = l1.origin, &o2 = l2.origin, &d1 = l1.direction, &d2 = l2.direction;
    double det = d1[i] * d2[j] - d2[i] * d1[j];
    if (std::fabs(det) < 1e-6) return false;
    t1 = ((o2[i] - o1[i]) * d2[j] - (o2[j] - o1[j]) * d2[i]) / det;
    t2 = -(((o2[j] - o1[j]) * d1[i] - (o2[i] - o1[i]) * d1[j]) / det);
    return l1.IsParameterOnLine(t1) && l2.IsParameterOnLine(t2);
}

void BuildTree(const qorb::ZBaseMesh& mesh, TBBoxTree& tree) {
    const int n = mesh.GetFSize();
    TBBoxLeaf* leafArray = n > 0 ? new TBBoxLeaf[n] : nullptr;
    for (int f = 0; f < n; ++f) {
        TBBox b;
        b.SetEmpty();
        const qorb::ZFace& face = mesh.GetF(f);
        for (int k = 0; k < 3; ++k) b.Include(mesh.GetV(face.GetIndex(k)).Co3d());
        leafArray[f] = TBBoxLeaf(f, b);
    }
    tree.BuildTree(leafArray, n);
}
