#include "qorb/DxfOutPieces.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

namespace qorb {

namespace {

constexpr double kSame = 0.005;   // polyline points closer than this are one (model units)
constexpr double kClose = 0.05;   // a loop closes this near its start, as in the loop search
constexpr double kGapMm = 10.0;   // between two pieces side by side
constexpr double kTextMm = 5.0;   // height of the file's annotation texts

double Dist(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool Finite(const Pnt3& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The points of one polyline, z dropped; an index outside the point list makes it unusable.
bool PolylinePoints(const CPLineSeg& seg, const cvector<Pnt3>& pts, cvector<Pnt3>& out) {
    out.clear();
    for (int k = 0; k < seg.GetCount(); ++k) {
        const int i = seg[k];
        if (i < 0 || i >= int(pts.size()) || !Finite(pts[i])) return false;
        out.push_back(Pnt3(pts[i].x, pts[i].y, 0));
    }
    return true;
}

void AppendDistinct(cvector<Pnt3>& chain, const Pnt3& p) {
    if (chain.empty() || Dist(chain.back(), p) >= kSame) chain.push_back(p);
}

// The polylines of a loop set joined in their order into one closed ring (the repeated start point
// dropped). False when a polyline does not start where the one before it ended, the ring does not
// come back to its start, or fewer than three points remain.
bool JoinLoop(const CPLines& lines, const cvector<Pnt3>& pts, cvector<Pnt3>& ring) {
    ring.clear();
    cvector<Pnt3> seg;
    for (int k = 0; k < lines.GetCount(); ++k) {
        if (!PolylinePoints(lines[k], pts, seg)) return false;
        if (seg.empty()) continue;
        if (!ring.empty() && Dist(ring.back(), seg.front()) >= kClose) return false;
        for (const Pnt3& p : seg) AppendDistinct(ring, p);
    }
    // The loop must come back to its start.
    if (ring.size() < 4 || Dist(ring.back(), ring.front()) >= kClose) return false;
    ring.pop_back();
    return true;
}

// Chains of consecutive polylines that continue each other (end on the next start), as point lists.
void Chains(const CPLines& lines, const cvector<Pnt3>& pts, const std::set<int>* skipLines,
            std::vector<cvector<Pnt3>>& out) {
    cvector<Pnt3> seg, cur;
    int curLine = std::numeric_limits<int>::min();
    auto flush = [&] {
        if (cur.size() >= 2) out.push_back(cur);
        cur.clear();
    };
    for (int k = 0; k < lines.GetCount(); ++k) {
        const CPLineSeg& s = lines[k];
        if (skipLines && skipLines->count(s.GetLineIdx())) continue;
        if (!PolylinePoints(s, pts, seg) || seg.size() < 2) continue;
        if (cur.empty() || s.GetLineIdx() != curLine || Dist(cur.back(), seg.front()) >= kSame) flush();
        curLine = s.GetLineIdx();
        for (const Pnt3& p : seg) AppendDistinct(cur, p);
    }
    flush();
}

struct Box {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    void Add(const Pnt3& p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool Empty() const { return !(x0 <= x1); }
};

// Model point to file point: scaled, then moved by the offset (file units).
struct Place {
    double f = 1;
    Pnt3 shift;
    Pnt3 operator()(const Pnt3& p) const { return Pnt3(p.x * f + shift.x, p.y * f + shift.y, 0); }
    cvector<Pnt3> operator()(const cvector<Pnt3>& ps) const {
        cvector<Pnt3> r;
        r.reserve(ps.size());
        for (const Pnt3& p : ps) r.push_back((*this)(p));
        return r;
    }
};

std::string_view View(const String& s) { return std::string_view(s.c_str(), std::size_t(s.len())); }

double FileMm(const DxfFileInfo& info) { return info.inch ? 1.0 / 25.4 : 1.0; }

// The piece's name and quantity lines: at most kPieceTextMm high, left-aligned one above the other
// (the second 1.6 heights lower), and inside the outline as readers draw them.
constexpr double kPieceTextMm = 3.0;
constexpr double kLineStep = 1.6;
// What a line takes, in heights: each character at most one height wide (LibreCAD's stroke font takes
// 0.86 for a W, a CJK character one), from 0.35 below the baseline to 1.05 above it.
constexpr double kCharWidth = 1.0, kBelow = 0.35, kAbove = 1.05;
// Candidate centres across the outline's box when its centre leaves too little room.
constexpr int kFitGrid = 16;

// Characters of a UTF-8 text (every byte but the continuation bytes).
std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The largest scale t for which the box of half-sizes (a t, b t) about c meets no edge of the ring:
// the least distance from c to an edge in the norm max(|dx| / a, |dy| / b).
double FreeScale(const cvector<Pnt3>& ring, const Pnt3& c, double a, double b) {
    double best = std::numeric_limits<double>::infinity();
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Pnt3& p = ring[i];
        const Pnt3& q = ring[(i + 1) % n];
        const double x0 = (p.x - c.x) / a, y0 = (p.y - c.y) / b, dx = (q.x - p.x) / a, dy = (q.y - p.y) / b;
        // max(|x|, |y|) along the segment is convex and piecewise linear: its least value lies at an
        // end, where x or y is 0, or where |x| = |y|.
        double ts[6] = {0, 1, 0, 0, 0, 0};
        int k = 2;
        if (dx != 0) ts[k++] = -x0 / dx;
        if (dy != 0) ts[k++] = -y0 / dy;
        if (dx != dy) ts[k++] = (y0 - x0) / (dx - dy);
        if (dx != -dy) ts[k++] = -(x0 + y0) / (dx + dy);
        for (int j = 0; j < k; ++j) {
            const double t = std::clamp(ts[j], 0.0, 1.0);
            best = std::min(best, std::max(std::fabs(x0 + t * dx), std::fabs(y0 + t * dy)));
        }
    }
    return best;
}

bool InsideRing(const cvector<Pnt3>& ring, const Pnt3& c) {
    bool in = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Pnt3 &a = ring[i], &b = ring[j];
        if ((a.y > c.y) != (b.y > c.y) && c.x < a.x + (c.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

struct PieceTexts {
    double height = 0;  // model units
    Pnt3 first, second;  // insertion points, model units
};

// Where the two lines go: about the outline box's centre at full height when they fit there, else at
// the point of a grid over the box that leaves them the most room (of those where they fit at full
// height, the nearest to the centre), as high as that room allows.
PieceTexts PlacePieceTexts(const cvector<Pnt3>& ring, const Box& box, double maxHeight, std::size_t chars) {
    const double a = 0.5 * kCharWidth * double(std::max<std::size_t>(chars, 1));
    const double b = 0.5 * (kLineStep + kBelow + kAbove);
    // A little short of the line the texts would touch.
    auto room = [&](const Pnt3& c) { return InsideRing(ring, c) ? std::min(0.98 * FreeScale(ring, c, a, b), maxHeight) : 0.0; };
    const Pnt3 middle(0.5 * (box.x0 + box.x1), 0.5 * (box.y0 + box.y1), 0);
    Pnt3 centre = middle;
    double h = room(centre);
    if (h < maxHeight) {
        double nearest = std::numeric_limits<double>::infinity();
        for (int i = 0; i < kFitGrid; ++i)
            for (int j = 0; j < kFitGrid; ++j) {
                const Pnt3 c(box.x0 + (i + 0.5) / kFitGrid * (box.x1 - box.x0), box.y0 + (j + 0.5) / kFitGrid * (box.y1 - box.y0), 0);
                const double r = room(c), d = Dist(c, middle);
                if (r > h || (r == h && r > 0 && d < nearest)) h = r, centre = c, nearest = d;
            }
    }
    PieceTexts t;
    t.height = h;
    if (!(t.height > 0)) t.height = maxHeight;  // no room anywhere (a sliver): as on a large piece
    t.first = Pnt3(centre.x - a * t.height, centre.y + (b - kAbove) * t.height, 0);
    t.second = Pnt3(t.first.x, t.first.y - kLineStep * t.height, 0);
    return t;
}

void WriteAnnotations(CDxfOutPut& out, const DxfFileInfo& info) {
    const String& k = DxfKeyword(kDxfStyleName);
    const std::string lines[] = {
        std::string(View(k)) + std::string(View(info.styleName)),
        std::string(View(DxfKeyword(kDxfSampleSize))) + std::string(View(info.sampleSize)),
        std::string(View(DxfKeyword(info.inch ? kDxfUnitsInch : kDxfUnitsMetric))),
        std::string(View(DxfKeyword(kDxfAuthor))),
        std::string(View(DxfKeyword(kDxfCreateDate))) + info.date,
        std::string(View(DxfKeyword(kDxfCreateTime))) + info.time,
    };
    const double h = kTextMm * FileMm(info);
    double y = -2 * h;
    for (const std::string& s : lines) {
        out.Text("1", Pnt3(0, y, 0), h, s, 0);
        y -= 1.6 * h;
    }
}

}  // namespace

std::string DxfBlockName(int number, const String& name) {
    std::string r = "P" + std::to_string(number) + "_";
    for (const char* p = name.c_str(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 && c < 0xC0) continue;  // the rest of a character already replaced
        r += (std::isalnum(c) && c < 0x80) || c == '-' ? char(c) : '_';
    }
    return r;
}

bool WriteAamaDxf(CDxfOutPut& out, const DxfFileInfo& info, const std::vector<DxfPieceLines>& pieces,
                  int& failedPiece) {
    failedPiece = -1;
    out.Reset();
    if (!std::isfinite(info.factor) || info.factor <= 0) return false;
    out.WriteHeader();
    out.BeginSection(kDxfBlocks);
    std::vector<std::string> names;
    std::vector<double> widths;
    for (int i = 0; i < int(pieces.size()); ++i) {
        const DxfPieceLines& pc = pieces[i];
        cvector<Pnt3> ring;
        if (!JoinLoop(pc.bound, pc.boundPts, ring)) {
            failedPiece = i;
            return false;
        }
        Box box;
        for (const Pnt3& p : ring) box.Add(p);
        const Place at{info.factor, Pnt3(-box.x0 * info.factor, -box.y0 * info.factor, 0)};
        names.push_back(DxfBlockName(i + 1, pc.name));
        widths.push_back((box.x1 - box.x0) * info.factor);

        out.BeginBlock(names.back(), "1", Pnt3());
        out.Polyline("1", at(ring), true);

        std::set<int> sewLines;
        cvector<Pnt3> sewRing;
        if (pc.sew.GetCount() > 0 && JoinLoop(pc.sew, pc.sewPts, sewRing)) {
            out.Polyline("14", at(sewRing), true);
            for (int k = 0; k < pc.sew.GetCount(); ++k) sewLines.insert(pc.sew[k].GetLineIdx());
        }
        std::vector<cvector<Pnt3>> chains;
        Chains(pc.inner, pc.innerPts, &sewLines, chains);
        Chains(pc.feature, pc.featurePts, nullptr, chains);
        for (const cvector<Pnt3>& c : chains) {
            const bool closed = c.size() >= 3 && Dist(c.front(), c.back()) < kSame;
            cvector<Pnt3> pts = at(c);
            if (closed) pts.pop_back();
            out.Polyline("8", pts, closed);
        }
        if (pc.hasGrain) out.Line("7", at(pc.grain.from), at(pc.grain.to));
        for (const DxfSegment& n : pc.notches) out.Line("4", at(n.from), at(n.to));
        for (const Pnt3& m : pc.marks) out.Point("13", at(m));
        for (const DxfLabel& l : pc.labels)
            if (l.text.len() > 0) out.Text("15", at(l.pos), std::fabs(l.height) * info.factor, View(l.text), l.angle);
        const std::string name = "Piece Name: " + std::string(View(pc.name));
        const std::string quantity = "Quantity: " + std::to_string(pc.quantity);
        const PieceTexts t = PlacePieceTexts(ring, box, kPieceTextMm * FileMm(info) / info.factor,
                                             std::max(CharCount(name), CharCount(quantity)));
        out.Text("1", at(t.first), t.height * info.factor, name, 0);
        out.Text("1", at(t.second), t.height * info.factor, quantity, 0);
        out.EndBlock("1");
    }
    out.EndSection();
    out.BeginSection(kDxfEntities);
    WriteAnnotations(out, info);
    double x = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out.Insert("1", names[i], Pnt3(x, 0, 0));
        x += widths[i] + kGapMm * FileMm(info);
    }
    out.EndSection();
    out.EndOfFile();
    return out.IsGood();
}

bool WriteBasicDxf(CDxfOutPut& out, const DxfFileInfo& info, const std::vector<DxfPieceLines>& pieces,
                   int& failedPiece) {
    failedPiece = -1;
    out.Reset();
    if (!std::isfinite(info.factor) || info.factor <= 0) return false;
    out.WriteHeader();
    out.BeginSection(kDxfEntities);
    double x = 0;
    for (int i = 0; i < int(pieces.size()); ++i) {
        const DxfPieceLines& pc = pieces[i];
        // Outline polylines (kind 2) that continue each other are joined, as in the AAMA file: an
        // outline written in pieces becomes one closed polyline, whatever the order of its pieces (a
        // seam allowance's corner join comes after the lines it joins). Marks (kind 0) stay apart.
        std::vector<std::pair<cvector<Pnt3>, bool>> outlines;  // points, closed
        std::vector<cvector<Pnt3>> parts, markLines;
        cvector<Pnt3> pts;
        Box box;
        for (int k = 0; k < pc.bound.GetCount(); ++k) {
            if (!PolylinePoints(pc.bound[k], pc.boundPts, pts)) {
                failedPiece = i;
                return false;
            }
            cvector<Pnt3> kept;
            for (const Pnt3& p : pts) AppendDistinct(kept, p);
            if (kept.size() < 2) continue;
            for (const Pnt3& p : kept) box.Add(p);
            (pc.bound[k].GetKind() != 2 ? markLines : parts).push_back(kept);
        }
        std::vector<bool> used(parts.size(), false);
        auto closes = [](const cvector<Pnt3>& c) { return c.size() >= 4 && Dist(c.front(), c.back()) < kClose; };
        for (std::size_t s = 0; s < parts.size(); ++s) {
            if (used[s]) continue;
            used[s] = true;
            cvector<Pnt3> chain = parts[s];
            // The nearest unused piece that goes on from the chain's end, either way round.
            while (!closes(chain)) {
                std::size_t next = parts.size();
                bool reversed = false;
                double nearest = kClose;
                for (std::size_t t = 0; t < parts.size(); ++t) {
                    if (used[t]) continue;
                    for (bool back : {false, true}) {
                        const double d = Dist(chain.back(), back ? parts[t].back() : parts[t].front());
                        if (d < nearest) nearest = d, next = t, reversed = back;
                    }
                }
                if (next == parts.size()) break;
                used[next] = true;
                const cvector<Pnt3>& part = parts[next];
                for (std::size_t j = 0; j < part.size(); ++j) AppendDistinct(chain, part[reversed ? part.size() - 1 - j : j]);
            }
            const bool closed = closes(chain);
            if (closed) chain.pop_back();
            outlines.push_back({chain, closed});
        }
        if (box.Empty()) {
            failedPiece = i;
            return false;
        }
        const Place at{info.factor, Pnt3(x - box.x0 * info.factor, -box.y0 * info.factor, 0)};
        for (const auto& [poly, closed] : outlines) out.Polyline("1", at(poly), closed);
        for (const cvector<Pnt3>& m : markLines) out.Polyline("8", at(m), false);
        x += (box.x1 - box.x0) * info.factor + kGapMm * FileMm(info);
    }
    out.EndSection();
    out.EndOfFile();
    return out.IsGood();
}

}  // namespace qorb
