#pragma once
// Exact geodesic between two mesh vertices with no cap on its work: windows in the manner of Chen
// and Han, each carrying the light of one (pseudo-)source through one edge into the next face, and
// the vertex filters of Xin and Wang, which drop a window once a vertex reaches every point of it
// by a shorter real path. Nothing is discarded that could still give a shorter path: the open list
// runs by lower bounds of whole paths (window distance plus the straight distance on), and the sweep
// ends once the smallest of them is no shorter than the best arrival.
//
// The point-to-point driver runs it first, on every pair.
#include "core/mesh/ZBaseMesh.h"
#include "qorb/cvector.h"

#include <utility>
#include <vector>

class CDsweepExact {
public:
    // Finds the geodesic from `from` to `to`, if one is shorter than `upperBound` (the length of a
    // path already known, or infinity). True when a path was found; false when the two vertices lie
    // on different parts of the mesh or nothing beats the bound.
    bool Run(const qorb::ZBaseMesh& mesh, int from, int to, double upperBound);

    // The path as the other sweeps give it: the points where it crosses edges or passes through
    // vertices, source to target, each with the two vertices of its edge and the face the path
    // reaches it through; neither end vertex is among them.
    const qorb::cvector<qorb::Pnt3>& Points() const { return m_points; }
    const qorb::cvector<int>& EdgeV1() const { return m_v1; }
    const qorb::cvector<int>& EdgeV2() const { return m_v2; }
    const qorb::cvector<int>& Faces() const { return m_faces; }
    double Length() const { return m_length; }
    // Windows made by the last run (a measure of its work).
    int Windows() const { return m_windowCount; }

    // One window's light on an edge, in the edge's own frame: u runs along the edge from its first
    // vertex, the (pseudo-)source stands at (x, y) with y >= 0 and its own distance sigma, and the
    // light covers [lo, hi] of u.
    struct EdgeLight {
        double x, y, sigma, lo, hi;
    };
    // The part of a's interval where b is not nearer by more than rounding (the hull of what is
    // left, or all of it outside the overlap); false when nothing is left. Light of one source
    // (`sameSource`) that b gives just as near counts as nearer.
    static bool KeptPart(const EdgeLight& a, const EdgeLight& b, bool sameSource, double& keepLo, double& keepHi);

private:
    struct Window {
        int edge, vA, vB;
        int face;           // the face the light comes from; it goes on into the edge's other face
        int parent;         // the window it continues, -1 when lit by `source` itself
        int source;         // the vertex the light starts from (the sweep's source or a pseudo-source)
        int side;           // +1 when the face it comes from lies left of A->B
        qorb::Pnt2 A, B, S; // vA, vB and the source in the unfolded plane
        double sigma;       // the source's own distance
        double t0, t1;      // lit interval of the edge, from vA
        int next = -1;      // the next window of the same edge
        bool done = false;  // propagated (or given up): its interval no longer changes
    };
    struct Reach {
        double d;           // length of the best known path to the vertex
        int window;         // the window that path comes through, -1 for the source
        qorb::Pnt2 at;      // the vertex in that window's plane
        bool onEdge;        // the vertex is an end of that window's edge (no crossing of it)
    };

    void Emit(int v);
    void Propagate(int w);
    void MakeWindow(const Window& parent, int parentId, int edge, int vA, int vB, const qorb::Pnt2& A,
                    const qorb::Pnt2& B, const qorb::Pnt2& third, int thirdId, double t0, double t1);
    // Keeps the window unless it can give nothing shorter; `third` is the other corner of the face it
    // comes from, when known.
    void Push(Window&& w, const qorb::Pnt2* third = nullptr, int thirdId = -1);
    // Cuts from window a the part of the edge where window b is nearer (keeping a single interval,
    // the hull of what is left); false when nothing of a is left.
    bool CutBy(Window& a, const Window& b) const;
    void Offer(int v, double d, int window, const qorb::Pnt2& at, bool onEdge);
    bool Useless(const Window& w, const qorb::Pnt2* C, int c) const;
    double LowerBound(const Window& w) const;
    bool IsPseudoSource(int v) const;
    bool IsBoundary(int v) const;
    // The faces around v that v's light must enter (all of them around the source and boundary
    // vertices).
    void ShadowFaces(int v, std::vector<int>& faces) const;
    void BackTrace();
    const qorb::Pnt3& P(int v) const { return m_mesh->GetV(v).Co3d(); }

    const qorb::ZBaseMesh* m_mesh = nullptr;
    int m_from = -1, m_to = -1;
    double m_best = 0;
    std::vector<Window> m_windows;
    std::vector<Reach> m_reach;
    std::vector<signed char> m_pseudo;  // per vertex: -1 unknown, 0 no, 1 saddle, boundary or flat
    struct Entry {
        double key;
        int id;  // a window, or ~v for the emission of vertex v
        bool operator<(const Entry& o) const { return key > o.key; }
    };
    std::vector<Entry> m_heap;
    std::vector<double> m_emitted;
    std::vector<int> m_fan;
    mutable std::vector<std::pair<int, double>> m_fanAngles;
    std::vector<int> m_edgeHead;  // per edge: its last window, -1 when none
    int m_windowCount = 0;
    // The working arrays, lent to one run at a time.
    struct Scratch {
        std::vector<Window> windows;
        std::vector<Reach> reach;
        std::vector<signed char> pseudo;
        std::vector<Entry> heap;
        std::vector<double> emitted;
        std::vector<int> edgeHead;
    };
    static Scratch& TheScratch();
    void Swap(Scratch& k);  // per vertex: the distance it last sent its light on with
    qorb::cvector<qorb::Pnt3> m_points;
    qorb::cvector<int> m_v1, m_v2, m_faces;
    double m_length = 0;
};
