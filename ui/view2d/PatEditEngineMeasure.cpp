// The 2D engine's measurements: distance and angles of clicked points and picked lines, and the
// lengths of a seam line with the lines of other pieces that are sewn to it. Values are converted to
// the document's unit and written with its precision.
#include <algorithm>
#include <cmath>

#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatLinePart.h"
#include "ui/view2d/PatMeasureUnits.h"
#include "ui/view2d/PatView.h"

namespace {

double Dist(const qorb::Pnt3& a, const qorb::Pnt3& b) { return (b - a).GetLength(); }

qorb::cvector<int> One(int i) {
    qorb::cvector<int> v;
    v.push_back(i);
    return v;
}

// Lines parallel within this sine of their angle have no crossing to speak of.
constexpr double kParallelSine = 1e-9;

} // namespace

// The edge length is held by reference, so the value computed on first need stays stored in the 3D
// mesh. The negated test also catches NaN. Without a model the result is 0, which shrinks the
// tolerances derived from it to exact equality.
double CPatEditEngine::ModelAverageEdge() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return 0;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    double& edge = mesh.GetAverageLengthOfEdges();
    if (!(edge > 0)) edge = mesh.ComputeAverageEdgeLength();
    return edge > 0 ? edge : 0;
}

// Uses the first two points; the third may be unset. The label goes to the second point.
bool CPatEditEngine::ComputeDisOf2Points(const qorb::Pnt3 points[3], const bool valid[3], CString& text) {
    if (!valid[0] || !valid[1] || !m_pDoc) return false;
    const CPatMeasureUnits units(*m_pDoc);
    text = units.Format(units.Length(Dist(points[0], points[1])));
    if (m_pView) m_pView->measureTextLabel.SetPosition(points[1]);
    return true;
}

// The middle point is the vertex: (1, 0), (0, 0), (0, 1) give 90 degrees.
bool CPatEditEngine::ComputeAngleOf3Points(const qorb::Pnt3 points[3], const bool valid[3], CString& text) {
    if (!valid[0] || !valid[1] || !valid[2] || !m_pDoc) return false;
    const double a = ComputeAngleOf2Vectors(points[0] - points[1], points[2] - points[1]);
    text = CPatMeasureUnits(*m_pDoc).Format(CPatMeasureUnits::Degrees(a));
    if (m_pView) m_pView->measureTextLabel.SetPosition(points[2]);
    return true;
}

// Fills out as far end of a, vertex, far end of b, the same order ComputeAngleOf3Points reads. For
// a = (0, 0)-(10, 0) and b = (10, 0)-(10, 5) the closest ends are a[1] and b[0], so the arms run
// from (10, 0) to (0, 0) and to (10, 5), and the angle is 90 degrees.
bool CPatEditEngine::ComputeAngleOf2Segments(const qorb::Pnt3 a[2], const qorb::Pnt3 b[2], CString& text,
                                             qorb::Pnt3 out[3]) {
    // The closest pair of ends is where the two arms meet; both arms are turned to start there.
    int ia = 0, ib = 0;
    double best = 1e6;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (Dist(a[i], b[j]) < best) {
                best = Dist(a[i], b[j]);
                ia = i, ib = j;
            }
    const qorb::Pnt3 a0 = a[ia], a1 = a[1 - ia], b0 = b[ib], b1 = b[1 - ib];
    const qorb::Pnt3 u = a1 - a0, w = b1 - b0;
    // This equals the product of both lengths and the sine of the angle, so the test below scales
    // its limit by the lengths and works alike for short and long arms. An arm without length
    // gives 0 <= 0 and counts as parallel.
    const double cross = u.x * w.y - u.y * w.x;
    // Parallel arms (a straight joint) do not cross: the vertex is where they meet, not an arm's end.
    const bool parallel = std::fabs(cross) <= kParallelSine * u.GetLength() * w.GetLength();
    const qorb::Pnt3 vertex = parallel ? a0 : GetTwoLineInterPt(a0, a1, b0, b1);
    const double angle = CPatMeasureUnits::Degrees(ComputeAngleOf2Vectors(u, w));
    if (m_pDoc) text = CPatMeasureUnits(*m_pDoc).Format(angle);
    if (m_pView) m_pView->measureTextLabel.SetPosition((a0 + a1 + b0 + b1) / 4.0);
    out[0] = a1;
    out[1] = vertex;
    out[2] = b1;
    return true;
}

// A true result has two outcomes, told apart by shown: either the angle was measured and the picks
// are used up, or the lines do not touch and the second one waits for a partner. Both lines must
// belong to the selected piece.
bool CPatEditEngine::ComputeAngleOf2Lines(CString& text, qorb::Pnt3 points[3], bool& shown, bool linePointSet[2],
                                          const qorb::Pnt3 clicks[3], qorb::cvector<int>& picks) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || picks.size() < 2) return false;
    const int cur = model->GetSelUnwrappedMeshIdx();
    qorb::CToyMesh* piece = cur >= 0 && cur < model->GetUnwrappedMeshSize() - 1 ? model->GetUnwrappedMesh(cur) : nullptr;
    if (!piece) return false;
    const int lines[2] = {picks[0], picks[1]};
    for (int l : lines)
        if (l < 0 || l >= piece->GetSplineSize() || piece->GetSpline(l).size() == 0) return false;
    const qorb::CSpline s[2] = {piece->GetSpline(lines[0]), piece->GetSpline(lines[1])};
    const qorb::Pnt3 ends[2][2] = {{s[0].p(0), s[0].pBack()}, {s[1].p(0), s[1].pBack()}};
    // Of the touching pairs of ends, the one nearest the clicks.
    int ea = -1, eb = -1;
    double best = 5e7;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            if (Dist(ends[0][i], ends[1][j]) >= 0.001) continue;
            // Two lines can touch at both ends, and then the clicks decide. If both run from (0,
            // 0) to (10, 0) and are clicked at (9, 1) and (9, -1), the right end scores about 2.8
            // and the left about 18.1, so the right one is the vertex.
            const double d = Dist(ends[0][i], clicks[0]) + Dist(ends[1][j], clicks[1]);
            if (d < best) {
                best = d;
                ea = i, eb = j;
            }
        }
    if (ea < 0) {
        // Not touching: the second line is the first of a new angle.
        text = CString();
        // The index was copied out of picks beforehand, so clearing the list does not lose it.
        const int second = lines[1];
        picks.clear();
        picks.push_back(second);
        points[0] = ends[1][0];
        points[1] = ends[1][1];
        shown = false;
        linePointSet[0] = true;
        linePointSet[1] = false;
        return true;
    }
    Cgl& gl = m_pView->GetGL();
    // The arms get the length that 150 pixels cover in the current view, so they look equally long
    // at any zoom. The projection is set first because the conversion depends on it.
    double arm = 0;
    if (gl.Initialized()) {
        gl.BeginScene();
        m_pView->SetProjection();
        const qorb::Pnt3 origin(0, 0, 0);
        arm = Dist(gl.Conv2Dto3D(150, 0, origin), gl.Conv2Dto3D(0, 0, origin));
        gl.EndScene();
    }
    qorb::Pnt3 seg[2][2];
    const int at[2] = {ea, eb};
    for (int k = 0; k < 2; ++k) {
        const qorb::Pnt3 shared = ends[k][at[k]];
        // A line of a single control point has no span to take a direction from and keeps both
        // ends at the shared point.
        seg[k][0] = seg[k][1] = shared;
        if (s[k].size() < 2) continue;
        // A direction taken just inside the line from the shared end.
        const qorb::Pnt3 toward = at[k] == 0 ? s[k].GetPoint(0, double(0.05f)) : s[k].GetPoint(s[k].size() - 2, double(0.95f));
        const qorb::Pnt3 d = toward - shared;
        // The step into the line is scaled to the arm length: a step of (3, 4) has length 5, so
        // with an arm of 50 the far end lies (30, 40) from the shared end. On a curve this follows
        // the direction at the joint, not the chord between its ends.
        if (d.GetLength() > 0) seg[k][1] = shared + d / d.GetLength() * arm;
    }
    // Both segments start at the touching ends, so the closest-pair search there finds the joint
    // again.
    ComputeAngleOf2Segments(seg[0], seg[1], text, points);
    shown = true;
    picks.clear();
    m_pView->measureObjects.clear();
    linePointSet[0] = linePointSet[1] = true;
    return true;
}

// ---- the length between two points of a line ----

bool CPatEditEngine::ComputePartialLength(qorb::CToyMesh* piece, int line, CPoint a, CPoint b, qorb::Pnt3 onLine[2],
                                          qorb::cvector<qorb::Pnt4>& segments, double& length, double& rest) {
    // Both window points are snapped onto the line, and the segment numbers found there tell
    // GetLinePartBetween where the part starts and stops. For a line of type 4, rest is what
    // remains of the whole: 100 in total with a part of 30 leaves 70. Other types get 0. If the
    // second point fails to snap, onLine[0] may already have been written.
    if (!piece || line < 0 || line >= piece->GetLineSize()) return false;
    int seg[2] = {-1, -1};
    const CPoint at[2] = {a, b};
    for (int k = 0; k < 2; ++k)
        if (!SnapToSplineLine(at[k], piece, line, onLine[k], seg[k], true) || seg[k] < 0) return false;
    onLine[0].z = onLine[1].z = 0;
    length = GetLinePartBetween(piece, line, onLine[0], onLine[1], seg[0], seg[1], segments);
    rest = 0;
    if (piece->GetLine(line).type == 4) rest = piece->ObtainLengthOfSelLine(line) - length;
    return true;
}

bool CPatEditEngine::MeasurePartialLength(qorb::CToyMesh* piece, int line, CPoint a, CPoint b, bool snapped[2],
                                          qorb::Pnt3 ends[2], CString& text, qorb::cvector<qorb::Pnt4>& segments) {
    if (!m_pDoc || !m_pView || !piece || line < 0 || line >= piece->GetLineSize()) return false;
    qorb::Pnt3 on[2];
    qorb::cvector<qorb::Pnt4> part;
    double length = 0, rest = 0;
    // The results go to locals first, so a failed measurement leaves the caller's segments, ends
    // and text as they were.
    if (!ComputePartialLength(piece, line, a, b, on, part, length, rest)) return false;
    segments = part;
    // An end the caller marks as snapped keeps its own position; the others take the point found
    // on the line.
    for (int k = 0; k < 2; ++k)
        if (!snapped[k]) ends[k] = on[k];
    const CPatMeasureUnits units(*m_pDoc);
    text = piece->GetLine(line).type == 4 ? units.FormatWithParen(units.Length(length), units.Length(rest))
                                          : units.Format(units.Length(length));
    // The value stands six pixels right of the second end.
    Cgl& gl = m_pView->GetGL();
    double shift = 0;
    if (gl.Initialized()) {
        gl.BeginScene();
        m_pView->SetProjection();
        const qorb::Pnt3 origin(0, 0, 0);
        // The difference of two converted points turns six pixels into a model distance, free of
        // the view's offset. Without an initialized GL the shift stays 0 and the label stands on
        // the end itself.
        shift = gl.Conv2Dto3D(6, 0, origin).x - gl.Conv2Dto3D(0, 0, origin).x;
        gl.EndScene();
    }
    m_pView->measureTextLabel.SetPosition(qorb::Pnt3(on[1].x + shift, on[1].y, 0));
    return true;
}

// ---- lengths of piece lines and of their sewn partners ----

bool CPatEditEngine::CollectLineSegments(qorb::CToyMesh* piece, const qorb::cvector<int>& lines,
                                         qorb::cvector<qorb::Pnt4>& segments) {
    if (!piece) return false;
    // All indices are checked before anything is appended, so a bad one leaves segments untouched.
    // False is also the answer when the lines are valid but have no segments.
    for (int l : lines)
        if (l < 0 || l >= piece->GetLineSize()) return false;
    const size_t before = segments.size();
    for (int l : lines)
        for (const qorb::Pnt4& s : piece->GetLine(l).segments) segments.push_back(s);
    return segments.size() > before;
}

bool CPatEditEngine::MakeLineLengthInfo(qorb::CToyMesh* piece, const qorb::cvector<int>& lines,
                                        qorb::cvector<qorb::Pnt4>& segments, CString& text, qorb::Pnt3& position) {
    qorb::cvector<qorb::Pnt4> run;
    if (!piece) return false;
    for (int l : lines)
        if (l < 0 || l >= piece->GetLineSize()) return false;
    // The result is ignored on purpose of the check above: the indices are known to be valid, so
    // false could here mean only that there were no segments, which is not treated as a failure.
    CollectLineSegments(piece, lines, run);
    _LineLengthInfo info;
    GetLineLengthInfo(run, info);
    for (const qorb::Pnt4& s : info.segments) segments.push_back(s);
    text = info.text;
    position = info.position;
    return true;
}

bool CPatEditEngine::MakeGroupLengthInfo(qorb::CToyMesh* piece, const qorb::cvector<int>& lines,
                                         qorb::cvector<qorb::Pnt4>& segments, CString& text, qorb::Pnt3& position) {
    if (!m_pDoc || lines.empty() || !MakeLineLengthInfo(piece, lines, segments, text, position)) return false;
    const CPatMeasureUnits units(*m_pDoc);
    // The text of the whole run is replaced by the lengths of the first and last line, so the
    // order of lines matters to the caller. A list of one line shows its length twice.
    text = units.FormatPair(units.Length(piece->ObtainLengthOfSelLine(lines.front())),
                            units.Length(piece->ObtainLengthOfSelLine(lines.back())));
    return true;
}

// The two outputs run in parallel: groups[k] holds line indices of piece pieces[k], and the
// clicked piece may appear twice. A line without a cut line (clineId -1) has no partners to look
// for.
bool CPatEditEngine::FindSewnPartnerLines(int pieceIndex, int line, qorb::cvector<int>& pieces,
                                          qorb::cvector<qorb::cvector<int>>& groups) {
    pieces.clear();
    groups.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    // The last unwrapped mesh is left out of the count, so it can be neither the clicked piece nor
    // a partner.
    const int count = model ? model->GetUnwrappedMeshSize() - 1 : 0;
    qorb::CToyMesh* clicked = pieceIndex >= 0 && pieceIndex < count ? model->GetUnwrappedMesh(pieceIndex) : nullptr;
    if (!clicked || line < 0 || line >= clicked->GetLineSize()) return false;
    const qorb::CLineArray2D& rec = clicked->GetLine(line);
    if (rec.clineId == -1) return false;
    const double tol = ModelAverageEdge() / 5;
    // The lines of a piece that follow the clicked line's cut line.
    auto sameCut = [&](const qorb::CToyMesh& p) {
        qorb::cvector<int> c;
        for (int i = 0; i < p.GetLineSize(); ++i)
            if (p.GetLine(i).clineId == rec.clineId && p.GetLine(i).type == rec.type) c.push_back(i);
        return c;
    };
    qorb::cvector<int> own;
    {
        qorb::cvector<int> candidates = sameCut(*clicked);
        if (std::find(candidates.begin(), candidates.end(), line) == candidates.end()) candidates.push_back(line);
        clicked->ObtainAdjacentLines(line, candidates, own);
    }
    double refLength = 0;
    qorb::Pnt3 refMean;
    // This length and mean position in 3D are the reference for the other pieces: sewn lines lie
    // in the same place there, however far apart the pieces are in 2D.
    if (!clicked->Cal3DLengthAndAvgPosOfLines(own, refLength, refMean)) return false;
    if (rec.lineType == 1 && own.size() > 1) {
        // Both sides of the cut line lie on this piece: each side is a group of its own.
        pieces.push_back(pieceIndex);
        groups.push_back(One(own.front()));
        pieces.push_back(pieceIndex);
        groups.push_back(One(own.back()));
    } else {
        pieces.push_back(pieceIndex);
        groups.push_back(own);
    }
    for (int i = 0; i < count; ++i) {
        if (i == pieceIndex) continue;
        const qorb::CToyMesh* other = model->GetUnwrappedMesh(i);
        if (!other) continue;
        const qorb::cvector<int> candidates = sameCut(*other);
        if (candidates.empty()) continue;
        // Sharing the cut line is not enough; the run must also match in length and place. With an
        // average edge of 10 the tolerance is 2, so against a reference of 50 a run of 51.5 whose
        // mean is 1 away passes, and one of 53 does not.
        auto accepted = [&](const qorb::cvector<int>& g) {
            double len = 0;
            qorb::Pnt3 mean;
            return other->Cal3DLengthAndAvgPosOfLines(g, len, mean) && std::fabs(len - refLength) <= tol &&
                   Dist(mean, refMean) <= tol;
        };
        // A piece can carry the cut line in separate places. The run around the first candidate is
        // tried, then the one around the last, before the piece is passed over.
        qorb::cvector<int> g;
        other->ObtainAdjacentLines(candidates.front(), candidates, g);
        if (!accepted(g)) {
            other->ObtainAdjacentLines(candidates.back(), candidates, g);
            if (!accepted(g)) continue;
        }
        pieces.push_back(i);
        groups.push_back(g);
    }
    // The clicked piece's own entry is already in the list, so true does not mean that a partner
    // was found.
    return !groups.empty();
}

// Turns the groups of FindSewnPartnerLines into one record each, the clicked line's first. The
// records are emptied at the start, so a refusal, such as with shift held, leaves none behind.
bool CPatEditEngine::CollectSeamLengthInfos(int pieceIndex, int line, qorb::Pnt3 click,
                                            qorb::cvector<_LineLengthInfo>& records) {
    records.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    const int count = model ? model->GetUnwrappedMeshSize() - 1 : 0;
    qorb::CToyMesh* clicked = pieceIndex >= 0 && pieceIndex < count ? model->GetUnwrappedMesh(pieceIndex) : nullptr;
    if (!clicked || line < 0 || line >= clicked->GetLineSize()) return false;
    qorb::cvector<int> pieces;
    qorb::cvector<qorb::cvector<int>> groups;
    if (m_pView && m_pView->shiftDown) return false;
    if (!FindSewnPartnerLines(pieceIndex, line, pieces, groups)) return false;
    // The clicked line's own group first.
    for (size_t g = 0; g < groups.size(); ++g) {
        if (pieces[g] != pieceIndex || std::find(groups[g].begin(), groups[g].end(), line) == groups[g].end()) continue;
        // The rotation brings entry g to the front and keeps the order of the rest: A, B, C with g
        // = 2 becomes C, A, B. Both lists are rotated alike, or pieces and groups would no longer
        // match.
        std::rotate(groups.begin(), groups.begin() + long(g), groups.begin() + long(g) + 1);
        std::rotate(pieces.begin(), pieces.begin() + long(g), pieces.begin() + long(g) + 1);
        break;
    }
    double refLength = 0;
    qorb::Pnt3 refMean;
    if (!clicked->Cal3DLengthAndAvgPosOfLines(One(line), refLength, refMean)) return false;
    const double edge = ModelAverageEdge();
    // Partners are kept only where their run lies on the clicked one and is as long.
    for (size_t g = groups.size(); g-- > 1;) {
        const qorb::CToyMesh* p = model->GetUnwrappedMesh(pieces[g]);
        double len = 0;
        qorb::Pnt3 mean;
        // Compares the first line of the group with the clicked line alone, more strictly than the
        // search did: with an average edge of 10 the means may be 0.5 apart and the lengths may
        // differ by 1, where the search allowed 2 for both.
        const bool keep = p && !groups[g].empty() &&
                          p->Cal3DLengthAndAvgPosOfLines(One(groups[g].front()), len, mean) &&
                          Dist(mean, refMean) <= edge / 20 && std::fabs(len - refLength) <= edge / 10;
        if (keep) continue;
        groups.erase(groups.begin() + long(g));
        pieces.erase(pieces.begin() + long(g));
    }
    const int type = clicked->GetLine(line).type;
    if ((type == 1 || type == 2) && groups.front().size() > 1) {
        qorb::cvector<int>& own = groups.front();
        const auto at = std::find(own.begin(), own.end(), line);
        // MakeGroupLengthInfo writes the front line's length first, so the clicked line is moved
        // there. This case ends with a single record for the clicked piece, placed where the
        // length info puts it and not at the click.
        if (at != own.end()) std::rotate(own.begin(), at, at + 1);
        _LineLengthInfo r;
        r.pieceIndex = pieceIndex;
        if (!MakeGroupLengthInfo(clicked, own, r.segments, r.text, r.position)) return false;
        records.push_back(r);
        return true;
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        _LineLengthInfo r;
        r.pieceIndex = pieces[g];
        if (!MakeLineLengthInfo(model->GetUnwrappedMesh(pieces[g]), groups[g], r.segments, r.text, r.position)) continue;
        // The first record made is shown at the click; later ones keep the position computed from
        // their own lines. A group that yields no info is skipped without stopping the others.
        if (records.empty()) r.position = click;
        records.push_back(r);
    }
    return true;
}
