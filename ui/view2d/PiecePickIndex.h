#pragma once
// What a 2D pick can hit, found without drawing. Per piece: the box of its flattened triangles and a
// uniform grid of its faces over that box; a grid of the line pieces its splines are drawn with; and
// per line a grid of its polyline's segments. A selection pass that draws only what a grid cell under
// the pick square holds gets the hits of a pass over everything, since an item that does not meet the
// square cannot be hit. Each grid is built again when what it is built from changes, so an edit costs
// one rebuild, not one per pick. The face grid follows the piece's geometry stamp (every writer of
// positions or corners marks the mesh), so a pick reads nothing of a piece it does not meet; a debug
// build checks the stamp against a fingerprint of the positions and faces. The line grids follow the
// lines' own stamp, which every writable access to them moves; a debug build checks it the same way.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qorb/Pnt.h"

namespace qorb {
class CToyMesh;
}

class CPiecePickIndex {
public:
    struct Box {
        double x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // empty when x1 < x0
        bool Empty() const { return x1 < x0; }
        bool Meets(const Box& o) const { return !Empty() && !o.Empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
        bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
        static Box Of(double ax, double ay, double bx, double by);
    };

    // The box of the piece's faces that name their vertices (empty without one).
    const Box& BoxOf(const qorb::CToyMesh& piece);
    // Appends, in face order and each once, the faces whose boxes meet the square.
    void FacesIn(const qorb::CToyMesh& piece, const Box& square, std::vector<int>& out);

    // The splines of a piece as DrawSpline draws them: spline s joins points[first[s]] to
    // points[first[s + 1] - 1], piece k of it running from points[first[s] + k] to the next point.
    struct Curves {
        std::vector<qorb::Pnt3> points;
        std::vector<int> first;  // spline count + 1 offsets
    };
    // Appends, ordered by spline and then by piece, (spline, piece) for the drawn pieces whose boxes
    // meet the square; the curves they are pieces of.
    const Curves& CurvePiecesIn(const qorb::CToyMesh& piece, const Box& square, std::vector<std::pair<int, int>>& out);
    // Appends, in order, the segments of line (an index of the piece's lines) whose boxes meet the
    // square; nothing for an index out of range.
    void SegmentsIn(const qorb::CToyMesh& piece, int line, const Box& square, std::vector<int>& out);
    // Appends, line by line and in order, the segments of all the piece's lines whose boxes meet the
    // square.
    void LineSegmentsIn(const qorb::CToyMesh& piece, const Box& square, std::vector<qorb::Pnt4>& out);

    // Forgets every piece (a new design).
    void Clear() {
        m_Entries.clear();
        m_Curves.clear();
        m_Lines.clear();
        m_AllLines.clear();
    }
    int BuildCount() const { return m_nBuilds; }

    // The fingerprint of what the face index is built from: vertex count and flattened positions, faces.
    static std::uint64_t Fingerprint(const qorb::CToyMesh& piece);
    // The same of the piece's 2D lines: their count, each one's segment count and segments.
    static std::uint64_t LinesFingerprint(const qorb::CToyMesh& piece);

private:
    // A uniform grid over item boxes, a few items per cell.
    struct Grid {
        Box box;
        int nx = 0, ny = 0;
        double cellW = 1, cellH = 1;
        std::vector<int> cellStart;  // nx * ny + 1 offsets into items
        std::vector<int> items;
        std::vector<Box> boxes;      // per item; empty for an item that cannot be hit
        void Build(std::vector<Box> itemBoxes);
    };
    // Appends, in item order and each once, the items of grid whose boxes meet the square.
    void Query(const Grid& grid, const Box& square, std::vector<int>& out);

    struct Entry {
        std::uint64_t key = 0;
        int nv = -1, nf = -1;  // the counts with the face grid's stamp
        bool built = false;
        Grid grid;
#ifndef NDEBUG
        std::uint64_t fingerprint = 0;
#endif
    };
    // A line grid: its items are segments, numbered line by line over every line of the piece.
    struct LinesEntry {
        std::uint64_t base = 0, writes = 0;  // the lines' stamp it was built at
        bool built = false;
        Grid grid;
        std::vector<qorb::Pnt4> segments;
#ifndef NDEBUG
        std::uint64_t fingerprint = 0;
#endif
    };
    struct CurveEntry {
        std::uint64_t key = 0;
        bool built = false;
        Curves curves;
        std::vector<int> owner;       // per drawn piece, its spline
        std::vector<int> pieceFirst;  // per spline, its first drawn piece
        Grid grid;
    };
    Entry& Update(const qorb::CToyMesh& piece);
    CurveEntry& UpdateCurves(const qorb::CToyMesh& piece);
    Entry* UpdateLine(const qorb::CToyMesh& piece, int line);
    LinesEntry& UpdateAllLines(const qorb::CToyMesh& piece);

    struct LineKeyHash {
        size_t operator()(const std::pair<const qorb::CToyMesh*, int>& k) const {
            return std::hash<const void*>()(k.first) ^ (size_t(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<const qorb::CToyMesh*, Entry> m_Entries;
    std::unordered_map<const qorb::CToyMesh*, CurveEntry> m_Curves;
    std::unordered_map<std::pair<const qorb::CToyMesh*, int>, Entry, LineKeyHash> m_Lines;
    std::unordered_map<const qorb::CToyMesh*, LinesEntry> m_AllLines;
    std::vector<int> m_Mark;  // scratch: the last query that took each item
    std::vector<int> m_Items;  // scratch of the curve query
    int m_nQuery = 0;
    int m_nBuilds = 0;
};
