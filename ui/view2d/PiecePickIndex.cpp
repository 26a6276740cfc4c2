#include "ui/view2d/PiecePickIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/piece/CToyMesh.h"
#include "ui/view3d/PieceBuffers.h"

namespace {

// A few faces per cell on average; a piece of one face gets one cell.
constexpr double kFacesPerCell = 4.0;
constexpr int kMaxCellsPerSide = 512;
// A design keeps a few hundred pieces; stale entries only cost memory.
constexpr size_t kMaxEntries = 4096;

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
        if (k == 0) b = {p.x, p.y, p.x, p.y};
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return true;
}

} // namespace

std::uint64_t CPiecePickIndex::Fingerprint(const qorb::CToyMesh& piece) {
    // A sum of each value's bits times an odd weight of its own place (mod 2^64): any change of one
    // value, or values trading places, changes it, and the loops vectorise; this runs on every pick
    // and frame, so it must cost far less than drawing.
    constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0, w = 1;
    const int nv = piece.GetVSize(), nf = piece.GetFSize();
    for (int i = 0; i < nv; ++i, w += 2 * kStep) {
        const qorb::Pnt3& p = piece.GetV(i).Co2d();
        h += std::bit_cast<std::uint64_t>(p.x) * w + std::bit_cast<std::uint64_t>(p.y) * (w + kStep);
    }
    for (int i = 0; i < nf; ++i, w += 2 * kStep) {
        const qorb::ZFace& f = piece.GetF(i);
        h += (std::uint64_t(std::uint32_t(f.GetIndex(0))) | std::uint64_t(std::uint32_t(f.GetIndex(1))) << 32) * w +
             std::uint64_t(std::uint32_t(f.GetIndex(2))) * (w + kStep);
    }
    CFingerprint mix;
    mix.Add(h);
    mix.Add((std::uint64_t(std::uint32_t(nv)) << 32) | std::uint32_t(nf));
    return mix.Value();
}

CPiecePickIndex::Entry& CPiecePickIndex::Update(const qorb::CToyMesh& piece) {
    auto it = m_Entries.find(&piece);
    const std::uint64_t key = Fingerprint(piece);
    if (it != m_Entries.end() && it->second.built && it->second.key == key) return it->second;
    if (it == m_Entries.end()) {
        if (m_Entries.size() >= kMaxEntries) m_Entries.clear();
        it = m_Entries.emplace(&piece, Entry{}).first;
    }
    Entry& e = it->second;
    e = Entry{};
    e.key = key;
    e.built = true;
    ++m_nBuilds;
    const int n = piece.GetFSize();
    e.faceBoxes.resize(size_t(n));
    int valid = 0;
    for (int f = 0; f < n; ++f) {
        Box b;
        if (!FaceBox(piece, f, b)) continue;
        e.faceBoxes[size_t(f)] = b;
        if (valid++ == 0) e.box = b;
        e.box.x0 = std::min(e.box.x0, b.x0), e.box.y0 = std::min(e.box.y0, b.y0);
        e.box.x1 = std::max(e.box.x1, b.x1), e.box.y1 = std::max(e.box.y1, b.y1);
    }
    if (valid == 0) return e;
    const double w = std::max(e.box.x1 - e.box.x0, 1e-9), h = std::max(e.box.y1 - e.box.y0, 1e-9);
    const double cells = std::max(1.0, valid / kFacesPerCell);
    const double side = std::sqrt(w * h / cells);
    e.nx = std::clamp(int(std::ceil(w / side)), 1, kMaxCellsPerSide);
    e.ny = std::clamp(int(std::ceil(h / side)), 1, kMaxCellsPerSide);
    e.cellW = w / e.nx, e.cellH = h / e.ny;
    auto cellRange = [&](const Box& b, int& cx0, int& cy0, int& cx1, int& cy1) {
        cx0 = std::clamp(int(std::floor((b.x0 - e.box.x0) / e.cellW)), 0, e.nx - 1);
        cx1 = std::clamp(int(std::floor((b.x1 - e.box.x0) / e.cellW)), 0, e.nx - 1);
        cy0 = std::clamp(int(std::floor((b.y0 - e.box.y0) / e.cellH)), 0, e.ny - 1);
        cy1 = std::clamp(int(std::floor((b.y1 - e.box.y0) / e.cellH)), 0, e.ny - 1);
    };
    // Two passes: count per cell, then fill (faces in order within each cell).
    std::vector<int> count(size_t(e.nx) * size_t(e.ny) + 1, 0);
    for (int f = 0; f < n; ++f) {
        const Box& b = e.faceBoxes[size_t(f)];
        if (b.Empty()) continue;
        int cx0, cy0, cx1, cy1;
        cellRange(b, cx0, cy0, cx1, cy1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) ++count[size_t(y) * size_t(e.nx) + size_t(x) + 1];
    }
    for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    e.cellStart = count;
    e.faces.resize(size_t(count.back()));
    std::vector<int> at(count.begin(), count.end() - 1);
    for (int f = 0; f < n; ++f) {
        const Box& b = e.faceBoxes[size_t(f)];
        if (b.Empty()) continue;
        int cx0, cy0, cx1, cy1;
        cellRange(b, cx0, cy0, cx1, cy1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) e.faces[size_t(at[size_t(y) * size_t(e.nx) + size_t(x)]++)] = f;
    }
    return e;
}

const CPiecePickIndex::Box& CPiecePickIndex::BoxOf(const qorb::CToyMesh& piece) { return Update(piece).box; }

void CPiecePickIndex::FacesIn(const qorb::CToyMesh& piece, const Box& square, std::vector<int>& out) {
    Entry& e = Update(piece);
    if (!e.box.Meets(square) || e.nx == 0) return;
    const int cx0 = std::clamp(int(std::floor((square.x0 - e.box.x0) / e.cellW)), 0, e.nx - 1);
    const int cx1 = std::clamp(int(std::floor((square.x1 - e.box.x0) / e.cellW)), 0, e.nx - 1);
    const int cy0 = std::clamp(int(std::floor((square.y0 - e.box.y0) / e.cellH)), 0, e.ny - 1);
    const int cy1 = std::clamp(int(std::floor((square.y1 - e.box.y0) / e.cellH)), 0, e.ny - 1);
    if (m_Mark.size() < e.faceBoxes.size()) m_Mark.resize(e.faceBoxes.size(), -1);
    if (++m_nQuery == 0x7FFFFFFF) {
        std::fill(m_Mark.begin(), m_Mark.end(), -1);
        m_nQuery = 1;
    }
    const size_t first = out.size();
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x) {
            const size_t c = size_t(y) * size_t(e.nx) + size_t(x);
            for (int i = e.cellStart[c]; i < e.cellStart[c + 1]; ++i) {
                const int f = e.faces[size_t(i)];
                if (m_Mark[size_t(f)] == m_nQuery || !e.faceBoxes[size_t(f)].Meets(square)) continue;
                m_Mark[size_t(f)] = m_nQuery;
                out.push_back(f);
            }
        }
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}
