#pragma once
// Axis-aligned boxes kept as centre and half extent, a binary tree of such boxes over the faces of a
// mesh, and the bounded lines and planes that the mesh/mesh intersection works with. Value types
// without virtual members.
#include "qorb/Pnt.h"

namespace qorb {
class ZBaseMesh;
}

class TBBox {
public:
    qorb::Pnt3 center;
    qorb::Pnt3 half;

    TBBox() = default;
    TBBox(const qorb::Pnt3& lo, const qorb::Pnt3& hi) { SetValue(lo, hi); }

    void SetValue(const qorb::Pnt3& lo, const qorb::Pnt3& hi) {
        half = (hi - lo) * 0.5;
        center = lo + half;
    }
    // Lower corner (1e6, ...) above the upper one: including a point gives that point's box.
    void SetEmpty() {
        center = qorb::Pnt3(0, 0, 0);
        half = qorb::Pnt3(-1000000, -1000000, -1000000);
    }
    qorb::Pnt3 Lower() const { return center - half; }
    qorb::Pnt3 Upper() const { return center + half; }
    double Size() const { return half.Max(); }
    void Enclose(const TBBox& a, const TBBox& b) {
        SetValue(qorb::Min(a.Lower(), b.Lower()), qorb::Max(a.Upper(), b.Upper()));
    }
    void Include(const qorb::Pnt3& p) { SetValue(qorb::Min(Lower(), p), qorb::Max(Upper(), p)); }
    void Include(const TBBox& b) { Enclose(*this, b); }
};

class TBBoxNode {
public:
    enum { kLeaf = 0, kInternal = 1 };
    TBBox box;
    int kind = kLeaf;

    TBBoxNode() = default;
    bool IsLeaf() const { return kind == kLeaf; }
};

class TBBoxLeaf : public TBBoxNode {
public:
    int index = -1;  // the face the leaf bounds

    TBBoxLeaf() = default;
    TBBoxLeaf(int i, const TBBox& b) : index(i) { box = b; kind = kLeaf; }
};

class TBBoxInternal : public TBBoxNode {
public:
    TBBoxNode* upper = nullptr;  // the child with the upper part of the leaves
    TBBoxNode* lower = nullptr;  // the child with the lower part; null only under a one-leaf root

    TBBoxInternal() { kind = kInternal; }
    TBBoxInternal(int n, const TBBoxLeaf* leaves);
};

class TBBoxTree {
public:
    int nodeCount = 0;
    TBBoxLeaf* leaves = nullptr;     // owned
    TBBoxInternal* nodes = nullptr;  // owned; as many entries as leaves, entry 0 the root
    int leafCount = 0;

    TBBoxTree() = default;
    // A tree owns its arrays alone.
    TBBoxTree(const TBBoxTree&) = delete;
    TBBoxTree& operator=(const TBBoxTree&) = delete;
    ~TBBoxTree();

    // Takes ownership of leaves (allocated with new[]); n may be 0 (no root then).
    void BuildTree(TBBoxLeaf* leafArray, int n);
    // Fills inner nodes from the next free one on for the n >= 1 leaves at leafArray; returns the
    // node it took first.
    TBBoxInternal* RecursiveTreeBuild(int n, TBBoxLeaf* leafArray);
    // Null when the tree has no leaves.
    TBBoxInternal* RootNode() const { return leafCount > 0 ? nodes : nullptr; }
};

class TLine3 {
public:
    bool boundedStart = false;
    bool boundedEnd = false;
    double startParam = 0;
    double endParam = 1;
    qorb::Pnt3 origin;
    qorb::Pnt3 direction{1, 0, 0};

    TLine3() = default;
    TLine3(const qorb::Pnt3& o, const qorb::Pnt3& d, bool bStart, bool bEnd)
        : boundedStart(bStart), boundedEnd(bEnd), origin(o), direction(d) {}
    // The segment AB.
    TLine3(const qorb::Pnt3& A, const qorb::Pnt3& B) : boundedStart(true), boundedEnd(true), origin(A), direction(B - A) {}

    qorb::Pnt3 PointAt(double t) const { return origin + direction * t; }
    // Half-open near the bounds: a hit at the start (within 1e-6) counts, one at the end does not.
    bool IsParameterOnLine(double t) const {
        return (t > startParam - 1e-6 || !boundedStart) && (t + 1e-6 < endParam || !boundedEnd);
    }
    // For a unit direction: the perpendicular from P to the unbounded line.
    qorb::Pnt3 UnboundSmallestVector(const qorb::Pnt3& P) const {
        qorb::Pnt3 v = origin - P;
        return v - direction * v.dotmultiple(direction);
    }
    double UnboundClosestParameter(const qorb::Pnt3& P) const { return (origin - P).dotmultiple(direction); }
    double UnboundDistance(const qorb::Pnt3& P) const { return UnboundSmallestVector(P).GetLength(); }
};

class TPlane3 {
public:
    qorb::Pnt3 n;  // unit normal
    double d = 0;  // n·X + d = 0

    TPlane3() = default;
    TPlane3(const qorb::Pnt3& A, const qorb::Pnt3& B, const qorb::Pnt3& C)
        : n((B - A).Cross(C - B).Normalize()), d(-n.dotmultiple(A)) {}
};

// Closed boxes: touching counts.
bool Intersect(const TBBox& a, const TBBox& b);
// The line of two planes (unbounded, through the point nearest the origin); false when parallel.
bool Intersect(const TPlane3& p, const TPlane3& q, TLine3& line);
// Crossing of two lines in the coordinate plane that drops `axis`; t1, t2 are their parameters.
bool Intersect2dBoundsCheck(const TLine3& l1, const TLine3& l2, int axis, double& t1, double& t2);
// One leaf per face, then the tree over them.
void BuildTree(const qorb::ZBaseMesh& mesh, TBBoxTree& tree);
