/*
 * Answers which faces, drawn spline pieces and line segments of a piece meet a square, from cached
 * grids of item boxes. A lookup first goes through an update step, which compares a stamp or key
 * with the cached one and rebuilds the grid only on a difference; Query then walks the cells under
 * the square. A grid returns positions in the box list it was built from, so the builders push one
 * box per item, even an empty one, to keep the numbering. The query marks and the item scratch
 * list are shared by all grids, so calls on one index must not overlap.
 */
#include "ui/view2d/PiecePickIndex.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "core/draw/SplineDraw.h"
#include "core/piece/CToyMesh.h"
#include "ui/view3d/PieceBuffers.h"

namespace {

// A few items per cell on average; a grid of one item gets one cell.
constexpr double kItemsPerCell = 4.0;
// Bounds a grid to 512 x 512 cells, however thin or crowded the box is.
constexpr int kMaxCellsPerSide = 512;
// A design keeps a few hundred pieces; stale entries only cost memory.
constexpr size_t kMaxEntries = 4096;

// A whole number of cells clamped to [lo, hi] before it becomes an int: a pick far off the grid, or a
// coordinate that is not finite, would overflow the conversion.
int ClampedCells(double c, int lo, int hi) {
    // Written as a negation so that NaN, which fails every ordered comparison, also ends at lo and
    // never reaches the cast.
    if (!(c > lo)) return lo;
    if (c >= hi) return hi;
    return int(c);
}

// One bad corner, by index or by coordinate, empties the whole box, so the face keeps its number
// but no query can return it.
bool FaceBox(const qorb::CToyMesh& piece, int f, CPiecePickIndex::Box& b) {
    const qorb::ZFace& face = piece.GetF(f);
    const int nv = piece.GetVSize();
    b = CPiecePickIndex::Box{};
    for (int k = 0; k < 3; ++k) {
        const int v = face.GetIndex(k);
        if (v < 0 || v >= nv) {
            b = CPiecePickIndex::Box{};
            return false;
        }
        const qorb::Pnt3& p = piece.GetV(v).Co2d();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            b = CPiecePickIndex::Box{};
            return false;
        }
        // The first corner replaces the default box, whose 0 and -1 bounds would otherwise be
        // drawn into the min and max.
        if (k == 0) b = {p.x, p.y, p.x, p.y};
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return true;
}

} // namespace

std::uint64_t CPiecePickIndex::Fingerprint(const qorb::CToyMesh& piece) {
    // A sum of each value's bits times an odd weight of its own place (mod 2^64): any change of one
    // value, or values trading places, changes it, and the loops vectorise; this runs on every frame
    // per piece, so it must cost far less than drawing.
    constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0, w = 1;
    const int nv = piece.GetVSize(), nf = piece.GetFSize();
    for (int i = 0; i < nv; ++i, w += 2 * kStep) {
        const qorb::Pnt3& p = piece.GetV(i).Co2d();
        h += std::bit_cast<std::uint64_t>(p.x) * w + std::bit_cast<std::uint64_t>(p.y) * (w + kStep);
    }
    for (int i = 0; i < nf; ++i, w += 2 * kStep) {
        const qorb::ZFace& f = piece.GetF(i);
        // The first two indices share one 64-bit word; the cast through uint32 keeps a negative
        // index from sign-extending over the other half.
        h += (std::uint64_t(std::uint32_t(f.GetIndex(0))) | std::uint64_t(std::uint32_t(f.GetIndex(1))) << 32) * w +
             std::uint64_t(std::uint32_t(f.GetIndex(2))) * (w + kStep);
    }
    CFingerprint mix;
    mix.Add(h);
    // A vertex at (0, 0) adds nothing to the sum, so the counts go in separately to tell such
    // meshes apart.
    mix.Add((std::uint64_t(std::uint32_t(nv)) << 32) | std::uint32_t(nf));
    return mix.Value();
}

// Orders the two ends into a box; an end that is not finite gives the empty box, which meets
// nothing.
CPiecePickIndex::Box CPiecePickIndex::Box::Of(double ax, double ay, double bx, double by) {
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return Box{};
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

void CPiecePickIndex::Grid::Build(std::vector<Box> itemBoxes) {
    *this = Grid{};
    boxes = std::move(itemBoxes);
    const int n = int(boxes.size());
    int valid = 0;
    for (const Box& b : boxes) {
        if (b.Empty()) continue;
        if (valid++ == 0) box = b;
        box.x0 = std::min(box.x0, b.x0), box.y0 = std::min(box.y0, b.y0);
        box.x1 = std::max(box.x1, b.x1), box.y1 = std::max(box.y1, b.y1);
    }
    // With no usable item nx stays 0 and the box stays empty, which is what makes Query return
    // before it touches cellStart.
    if (valid == 0) return;
    // The floor keeps a perfectly horizontal or vertical set of items from giving a zero cell size
    // and a division by zero.
    const double w = std::max(box.x1 - box.x0, 1e-9), h = std::max(box.y1 - box.y0, 1e-9);
    // Square cells are sized from the area: 400 items over a 20 x 5 box want 100 cells, so the
    // side is 1 and the grid 20 x 5.
    const double cells = std::max(1.0, valid / kItemsPerCell);
    const double side = std::sqrt(w * h / cells);
    // A flat row 1000 wide and 1e-9 high with 400 items would ask for ten million columns; the
    // clamp holds it to 512 by 1.
    nx = ClampedCells(std::ceil(w / side), 1, kMaxCellsPerSide);
    ny = ClampedCells(std::ceil(h / side), 1, kMaxCellsPerSide);
    cellW = w / nx, cellH = h / ny;
    auto cellRange = [&](const Box& b, int& cx0, int& cy0, int& cx1, int& cy1) {
        // An item touching the far edge of the box computes column nx, one past the end, and is
        // clamped into the last one.
        cx0 = ClampedCells(std::floor((b.x0 - box.x0) / cellW), 0, nx - 1);
        cx1 = ClampedCells(std::floor((b.x1 - box.x0) / cellW), 0, nx - 1);
        cy0 = ClampedCells(std::floor((b.y0 - box.y0) / cellH), 0, ny - 1);
        cy1 = ClampedCells(std::floor((b.y1 - box.y0) / cellH), 0, ny - 1);
    };
    // Two passes: count per cell, then fill (items in order within each cell).
    std::vector<int> count(size_t(nx) * size_t(ny) + 1, 0);
    for (int f = 0; f < n; ++f) {
        const Box& b = boxes[size_t(f)];
        if (b.Empty()) continue;
        int cx0, cy0, cx1, cy1;
        cellRange(b, cx0, cy0, cx1, cy1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) ++count[size_t(y) * size_t(nx) + size_t(x) + 1];
    }
    // Counts were stored one place up, so the running sum turns them into start offsets: cells
    // holding 2, 0 and 3 items give 0, 2, 2, 5.
    for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    cellStart = count;
    items.resize(size_t(count.back()));
    // A separate write cursor per cell, because filling advances it while cellStart must keep the
    // offsets.
    std::vector<int> at(count.begin(), count.end() - 1);
    for (int f = 0; f < n; ++f) {
        const Box& b = boxes[size_t(f)];
        if (b.Empty()) continue;
        int cx0, cy0, cx1, cy1;
        cellRange(b, cx0, cy0, cx1, cy1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) items[size_t(at[size_t(y) * size_t(nx) + size_t(x)]++)] = f;
    }
}

void CPiecePickIndex::Query(const Grid& g, const Box& square, std::vector<int>& out) {
    if (!g.box.Meets(square) || g.nx == 0) return;
    // Same formula and clamping as in Build, so an item that meets the square shares at least one
    // visited cell with it.
    const int cx0 = ClampedCells(std::floor((square.x0 - g.box.x0) / g.cellW), 0, g.nx - 1);
    const int cx1 = ClampedCells(std::floor((square.x1 - g.box.x0) / g.cellW), 0, g.nx - 1);
    const int cy0 = ClampedCells(std::floor((square.y0 - g.box.y0) / g.cellH), 0, g.ny - 1);
    const int cy1 = ClampedCells(std::floor((square.y1 - g.box.y0) / g.cellH), 0, g.ny - 1);
    // The marks serve grids of different sizes and only grow; a fresh number per query makes marks
    // left by another grid count as unset.
    if (m_Mark.size() < g.boxes.size()) m_Mark.resize(g.boxes.size(), -1);
    // Before the number can overflow, all marks are reset to -1, which no query uses, and
    // numbering starts again at 1.
    if (++m_nQuery == 0x7FFFFFFF) {
        std::fill(m_Mark.begin(), m_Mark.end(), -1);
        m_nQuery = 1;
    }
    const size_t first = out.size();
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x) {
            const size_t c = size_t(y) * size_t(g.nx) + size_t(x);
            for (int i = g.cellStart[c]; i < g.cellStart[c + 1]; ++i) {
                const int f = g.items[size_t(i)];
                // An item lying in several cells is taken once, and sharing a cell is not enough:
                // its own box must meet the square.
                if (m_Mark[size_t(f)] == m_nQuery || !g.boxes[size_t(f)].Meets(square)) continue;
                m_Mark[size_t(f)] = m_nQuery;
                out.push_back(f);
            }
        }
    // Cells are visited row by row, which is not item order; only the part appended here is
    // sorted, leaving the caller's earlier results in place.
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}

// Finds or builds the face grid of the piece. Entries are keyed by the piece's address and reused
// while stamp and both counts agree.
CPiecePickIndex::Entry& CPiecePickIndex::Update(const qorb::CToyMesh& piece) {
    auto it = m_Entries.find(&piece);
    const std::uint64_t stamp = piece.GetGeometryStamp();
    const int nv = piece.GetVSize(), nf = piece.GetFSize();
    if (it != m_Entries.end() && it->second.built && it->second.key == stamp && it->second.nv == nv &&
        it->second.nf == nf) {
        // A writer that moved vertices without marking the piece would leave the grid behind.
        assert(it->second.fingerprint == Fingerprint(piece));
        return it->second;
    }
    if (it == m_Entries.end()) {
        // Drops all entries at once, which also ends references handed out earlier, such as the
        // box from BoxOf; the iterator is set again by the emplace.
        if (m_Entries.size() >= kMaxEntries) m_Entries.clear();
        it = m_Entries.emplace(&piece, Entry{}).first;
    }
    Entry& e = it->second;
    e.key = stamp;
    e.nv = nv, e.nf = nf;
    e.built = true;
#ifndef NDEBUG
    e.fingerprint = Fingerprint(piece);
#endif
    ++m_nBuilds;
    std::vector<Box> boxes(static_cast<size_t>(nf));
    // The result can be ignored, since a rejected face leaves an empty box at its own index and
    // grid items stay equal to face numbers.
    for (int f = 0; f < nf; ++f) FaceBox(piece, f, boxes[size_t(f)]);
    e.grid.Build(std::move(boxes));
    return e;
}

const CPiecePickIndex::Box& CPiecePickIndex::BoxOf(const qorb::CToyMesh& piece) { return Update(piece).grid.box; }

void CPiecePickIndex::FacesIn(const qorb::CToyMesh& piece, const Box& square, std::vector<int>& out) {
    Query(Update(piece).grid, square, out);
}

namespace {

// What a drawn spline depends on: its mode, control points and tangents.
std::uint64_t SplinesKey(const qorb::CToyMesh& piece) {
    CFingerprint f;
    f.Add(std::uint64_t(piece.GetSplineSize()));
    for (const qorb::CSpline& s : piece.GetSplineVarray()) {
        f.Add(std::uint64_t(s.GetMode()) << 32 | std::uint32_t(s.size()));
        for (int i = 0; i < s.size(); ++i) {
            f.Add(s.p(i).x), f.Add(s.p(i).y), f.Add(s.p(i).z);
            // There may be fewer tangents than control points, so they are read only where one
            // exists.
            if (i < s.GetTangentCount()) {
                f.Add(s.GetTangentOfCtrlPnt(i));
                f.Add(s.GetMagnitudeOfTangent(i, 0)), f.Add(s.GetMagnitudeOfTangent(i, 1));
            }
        }
    }
    return f.Value();
}

// The segments of one polyline, by a weighted sum as in the face fingerprint (it runs on every pick).
std::uint64_t SegmentsKey(const qorb::cvector<qorb::Pnt4>& segments) {
    constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0, w = 1;
    for (const qorb::Pnt4& s : segments) {
        h += std::bit_cast<std::uint64_t>(s.x) * w + std::bit_cast<std::uint64_t>(s.y) * (w + kStep) +
             std::bit_cast<std::uint64_t>(s.z) * (w + 2 * kStep) + std::bit_cast<std::uint64_t>(s.w) * (w + 3 * kStep);
        w += 4 * kStep;
    }
    CFingerprint mix;
    mix.Add(h);
    // All-zero segments add nothing to the sum, so their number is mixed in as well.
    mix.Add(std::uint64_t(segments.size()));
    return mix.Value();
}

} // namespace

// No stamp is used here: the key is computed from the splines on each call, and only the sampling
// and the grid are saved when it matches.
CPiecePickIndex::CurveEntry& CPiecePickIndex::UpdateCurves(const qorb::CToyMesh& piece) {
    auto it = m_Curves.find(&piece);
    const std::uint64_t key = SplinesKey(piece);
    if (it != m_Curves.end() && it->second.built && it->second.key == key) return it->second;
    if (it == m_Curves.end()) {
        if (m_Curves.size() >= kMaxEntries) m_Curves.clear();
        it = m_Curves.emplace(&piece, CurveEntry{}).first;
    }
    CurveEntry& e = it->second;
    e.key = key;
    e.built = true;
    ++m_nBuilds;
    e.curves.points.clear();
    e.curves.first.assign(1, 0);
    e.owner.clear();
    e.pieceFirst.clear();
    std::vector<Box> boxes;
    qorb::cvector<qorb::Pnt3> pts;
    for (int s = 0; s < piece.GetSplineSize(); ++s) {
        SampleDrawnSpline(piece.GetSpline(s), pts);
        // Taken before the spline adds its pieces, so it holds the number of its first one, and a
        // spline without pieces still gets its slot.
        e.pieceFirst.push_back(int(e.owner.size()));
        for (int k = 0; k < int(pts.size()); ++k) {
            e.curves.points.push_back(pts[k]);
            // n points make n - 1 pieces. Splines of 3 and 2 points give first 0, 3, 5, owner 0,
            // 0, 1 and pieceFirst 0, 2.
            if (k + 1 < int(pts.size())) {
                boxes.push_back(Box::Of(pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y));
                e.owner.push_back(s);
            }
        }
        e.curves.first.push_back(int(e.curves.points.size()));
    }
    e.grid.Build(std::move(boxes));
    return e;
}

// The returned curves live in the cache, so they hold only until this piece's entry is rebuilt or
// the map is cleared.
const CPiecePickIndex::Curves& CPiecePickIndex::CurvePiecesIn(const qorb::CToyMesh& piece, const Box& square, std::vector<std::pair<int, int>>& out) {
    CurveEntry& e = UpdateCurves(piece);
    m_Items.clear();
    Query(e.grid, square, m_Items);
    for (int item : m_Items) {
        const int s = e.owner[size_t(item)];
        // Turns the global number back into one within the spline: with pieceFirst 0, 2, item 2 is
        // piece 0 of spline 1.
        out.emplace_back(s, item - e.pieceFirst[size_t(s)]);
    }
    return e.curves;
}

CPiecePickIndex::Entry* CPiecePickIndex::UpdateLine(const qorb::CToyMesh& piece, int line) {
    if (line < 0 || line >= piece.GetLineSize()) return nullptr;
    const qorb::cvector<qorb::Pnt4>& segs = piece.GetLine(line).segments;
    const std::pair<const qorb::CToyMesh*, int> k(&piece, line);
    auto it = m_Lines.find(k);
    const std::uint64_t key = SegmentsKey(segs);
    if (it != m_Lines.end() && it->second.built && it->second.key == key) return &it->second;
    if (it == m_Lines.end()) {
        // Entries here are per line rather than per piece, hence the larger limit.
        if (m_Lines.size() >= kMaxEntries * 8) m_Lines.clear();
        it = m_Lines.emplace(k, Entry{}).first;
    }
    Entry& e = it->second;
    e.key = key;
    e.built = true;
    ++m_nBuilds;
    std::vector<Box> boxes;
    boxes.reserve(segs.size());
    // A segment packs its two ends as (x, y) and (z, w).
    for (const qorb::Pnt4& s : segs) boxes.push_back(Box::Of(s.x, s.y, s.z, s.w));
    e.grid.Build(std::move(boxes));
    return &e;
}

void CPiecePickIndex::SegmentsIn(const qorb::CToyMesh& piece, int line, const Box& square, std::vector<int>& out) {
    if (Entry* e = UpdateLine(piece, line)) Query(e->grid, square, out);
}

std::uint64_t CPiecePickIndex::LinesFingerprint(const qorb::CToyMesh& piece) {
    CFingerprint mix;
    mix.Add(std::uint64_t(piece.GetLineSize()));
    // Each line's key includes its segment count, so the same segments divided differently among
    // the lines are told apart.
    for (const qorb::CLineArray2D& line : piece.GetLineArr()) mix.Add(SegmentsKey(line.segments));
    return mix.Value();
}

// Unlike UpdateLine, this compares only the two stamp numbers, so an unchanged piece costs no walk
// over its segments.
CPiecePickIndex::LinesEntry& CPiecePickIndex::UpdateAllLines(const qorb::CToyMesh& piece) {
    const qorb::CLineList::Stamp stamp = piece.m_LineArr.GetStamp();
    auto it = m_AllLines.find(&piece);
    if (it != m_AllLines.end() && it->second.built && it->second.base == stamp.base &&
        it->second.writes == stamp.writes) {
        // A writer that kept a reference to the lines past its edit would leave the grid behind.
        assert(it->second.fingerprint == LinesFingerprint(piece));
        return it->second;
    }
    if (it == m_AllLines.end()) {
        if (m_AllLines.size() >= kMaxEntries) m_AllLines.clear();
        it = m_AllLines.emplace(&piece, LinesEntry{}).first;
    }
    LinesEntry& e = it->second;
    e.base = stamp.base, e.writes = stamp.writes;
    e.built = true;
#ifndef NDEBUG
    e.fingerprint = LinesFingerprint(piece);
#endif
    ++m_nBuilds;
    e.segments.clear();
    std::vector<Box> boxes;
    for (const qorb::CLineArray2D& line : piece.GetLineArr())
        for (const qorb::Pnt4& s : line.segments) {
            // Segments and boxes are pushed in step, so an item number from the grid indexes the
            // copied segment directly.
            e.segments.push_back(s);
            boxes.push_back(Box::Of(s.x, s.y, s.z, s.w));
        }
    e.grid.Build(std::move(boxes));
    return e;
}

void CPiecePickIndex::LineSegmentsIn(const qorb::CToyMesh& piece, const Box& square, std::vector<qorb::Pnt4>& out) {
    LinesEntry& e = UpdateAllLines(piece);
    // Query appends, so the shared scratch list has to be emptied first.
    m_Items.clear();
    Query(e.grid, square, m_Items);
    for (int item : m_Items) out.push_back(e.segments[size_t(item)]);
}
