// The 2D splines of a piece and their lines: insert, append, delete, join, break and rebuild.
#include <algorithm>
#include <functional>
#include <utility>

#include "core/draw/SplineDraw.h"
#include "core/piece/CToyMesh.h"
#include "qorb/PLines.h"

namespace qorb {

namespace {

// A new line record: no cut line, no spline, kinds and direction unset, new, one division.
CLineArray2D NewLine() { return CLineArray2D(); }

// The distinct indices, highest first.
std::vector<int> DistinctDescending(const cvector<int>& list) {
    // Equal indices must be neighbours for unique to drop them: {2, 5, 2} becomes 5, 2, 2 and then
    // 5, 2.
    std::vector<int> v(list.begin(), list.end());
    std::sort(v.begin(), v.end(), std::greater<int>());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

template <class T>
bool AllIn(const std::vector<int>& indices, const cvector<T>& list) {
    // Needed before EraseAt, which uses the indices unchecked. An empty list passes, so deleting
    // nothing succeeds.
    return std::all_of(indices.begin(), indices.end(), [&](int i) { return i >= 0 && i < int(list.size()); });
}

// Removes the elements at the given distinct, in-range indices in one pass; the rest keep their order.
template <class T>
void EraseAt(cvector<T>& list, const std::vector<int>& indices) {
    std::vector<bool> drop(list.size(), false);
    for (int i : indices) drop[unsigned(i)] = true;
    unsigned kept = 0;
    // Dropping 0 and 2 from {a, b, c, d} moves b to 0 and d to 1, and the resize to 2 cuts the
    // rest. The test on kept avoids moving an element onto itself.
    for (unsigned i = 0; i < list.size(); ++i)
        if (!drop[i]) {
            if (kept != i) list[int(kept)] = std::move(list[int(i)]);
            ++kept;
        }
    list.resize(kept);
}

// A spline with spl's mode and generate mode over control points [first, last] of spl.
CSpline PartOf(const CSpline& spl, int first, int last, unsigned mode) {
    CSpline part;
    part.ChangeMode(mode);
    part.SetSplineGenerateMd(spl.GetSplineGenerateMd());
    for (int i = first; i <= last; ++i) part.AddCtrlPt(spl.p(i));
    return part;
}

}  // namespace

// An index equal to the count appends. The list is replaced by a new one, so earlier references
// into m_SplineVarray are void afterwards. The matching line is left to the caller.
int CToyMesh::InsertOneSpline(int index, CSpline& spl, bool) {
    const int n = GetSplineSize();
    if (index < 0 || index > n) return -1;
    cvector<CSpline> rebuilt;
    rebuilt.reserve(unsigned(n + 1));
    for (int i = 0; i < index; ++i) rebuilt.push_back(m_SplineVarray[i]);
    rebuilt.push_back(spl);
    for (int i = index; i < n; ++i) rebuilt.push_back(m_SplineVarray[i]);
    m_SplineVarray = std::move(rebuilt);
    return 1;
}

int CToyMesh::InsertLines(cvector<CLineArray2D>* lines, int pos, CLineArray2D& line) {
    if (!lines || pos < 0 || pos > int(lines->size())) return -1;
    lines->insert(lines->begin() + pos, line);
    return 1;
}

void CToyMesh::AddLines(CLineArray2D line) { m_LineArr.push_back(line); }

void CToyMesh::AddOneSpl(CSpline& spl, bool) {
    // BreakSplineCtrlPt treats mode 4 points as a ring, so the closing point is not stored. The
    // caller's spl is shortened too: adding the same object twice drops a second point.
    if (spl.GetMode() == 4 && spl.size() > 0) spl.DelCtrlPt(spl.size() - 1);
    m_SplineVarray.push_back(spl);
}

bool CToyMesh::DelOneSpl(int, cvector<int>* indices) {
    if (!indices) return false;
    const std::vector<int> del = DistinctDescending(*indices);
    if (!AllIn(del, m_SplineVarray)) return false;
    EraseAt(m_SplineVarray, del);
    return true;
}

// Both lists are checked before either is cut, so false leaves splines and lines in step. The
// caller's indices come back sorted, highest first.
bool CToyMesh::DeleteOldBoundary(cvector<int>& indices) {
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    const std::vector<int> del = DistinctDescending(indices);
    if (!AllIn(del, m_SplineVarray) || !AllIn(del, m_LineArr.Read())) return false;
    EraseAt(m_SplineVarray, del);
    EraseAt(m_LineArr.Write(), del);
    return true;
}

void CToyMesh::ConvertSplines2Lines(cvector<CSpline>& splines, cvector<CLineArray2D>& lines) {
    const unsigned old = lines.size();
    lines.resize(splines.size());
    // Slots beyond the old end may still hold earlier lines: they start as new records.
    for (unsigned i = old; i < lines.size(); ++i) lines[int(i)] = NewLine();
    for (unsigned i = 0; i < splines.size(); ++i) ConvertSpl2Lines(splines[int(i)], lines[int(i)]);
}

void CToyMesh::ConvertAllSpls2Lines() {
    // With the list empty, ConvertSplines2Lines sees an old size of 0 and starts each line as a
    // new record instead of passing earlier ones to the conversion.
    m_LineArr.clear();
    m_SeamLines2D.clear();
    ConvertSplines2Lines(m_SplineVarray, m_LineArr);
}

// Splines are joined in the order of indices and the result goes to the end of both lists: joining
// 1 and 3 of five leaves 0, 2, 4 at 0, 1, 2 and puts the new one at 3. A bad index or failed join
// returns before either list is changed.
bool CToyMesh::ConvertSpls2One(cvector<int>& indices, int mode) {
    if (indices.size() == 0) return false;
    cvector<CSpline> working;
    for (int i : indices) {
        if (i < 0 || i >= GetSplineSize() || i >= GetLineSize()) return false;
        working.push_back(m_SplineVarray[i]);
    }
    CSpline joined;
    if (!ConvertMulti2DSplinesToSingle(working, mode, joined)) return false;
    joined.SetSplineGenerateMd(working[0].GetSplineGenerateMd());
    CLineArray2D line = NewLine();
    ConvertSpl2Lines(joined, line);

    cvector<CSpline> splines(m_SplineVarray);
    cvector<CLineArray2D> lines(m_LineArr);
    const std::vector<int> del = DistinctDescending(indices);
    EraseAt(splines, del);
    EraseAt(lines, del);
    splines.push_back(joined);
    lines.push_back(line);
    m_SplineVarray = std::move(splines);
    m_LineArr = std::move(lines);
    return true;
}

void CToyMesh::ConvertZShape2Spline(const CPLines* plines, const cvector<Pnt3>* pts) {
    if (!plines || !pts) return;
    cvector<CSpline> splines;
    for (int s = 0; s < plines->GetCount(); ++s) {
        const CPLineSeg& seg = (*plines)[s];
        CSpline spl;
        spl.ChangeMode(1);
        for (int k = 0; k < seg.GetCount(); ++k) {
            const int id = seg[k];
            // One bad id abandons the whole conversion; m_SplineVarray is replaced after the loop,
            // so it keeps its content.
            if (id < 0 || id >= int(pts->size())) return;
            spl.AddCtrlPt((*pts)[id]);
        }
        splines.push_back(spl);
    }
    m_SplineVarray = std::move(splines);
}

int CToyMesh::BreakSplineCtrlPt(const Pnt3& pt, int index, double tolerance) {
    if (index < 0 || index >= GetSplineSize() || index >= GetLineSize()) return -1;
    const CSpline& spl = m_SplineVarray[index];
    const int n = spl.size();
    int k = -1;
    double best = 0;
    for (int i = 0; i < n; ++i) {
        const Pnt3& q = spl.p(i);
        double d = std::sqrt((q.x - pt.x) * (q.x - pt.x) + (q.y - pt.y) * (q.y - pt.y) + (q.z - pt.z) * (q.z - pt.z));
        if (k < 0 || d < best) {
            k = i;
            best = d;
        }
    }
    // Rejects a spline without points, where k is still -1, and a nearest point at exactly the
    // tolerance.
    if (k < 0 || !(best < tolerance)) return -1;

    if (spl.GetMode() == 4) {
        // Opened at k: k .. n-1, 0 .. k-1, then k again.
        CSpline open;
        open.ChangeMode(1);
        open.SetSplineGenerateMd(spl.GetSplineGenerateMd());
        // Adds n + 1 points: n = 4 and k = 2 give 2, 3, 0, 1, 2, so the two ends still coincide.
        for (int i = 0; i <= n; ++i) open.AddCtrlPt(spl.p((k + i) % n));
        CLineArray2D line = NewLine();
        ConvertSpl2Lines(open, line);
        m_SplineVarray[index] = std::move(open);
        m_LineArr[index] = std::move(line);
        return 1;
    }
    // A cut at either end would leave a part of a single point.
    if (k == 0 || k == n - 1) return -1;

    // Both parts hold point k, so they still touch: n = 5 and k = 2 give 0 to 2 and 2 to 4.
    CSpline first = PartOf(spl, 0, k, spl.GetMode());
    CSpline second = PartOf(spl, k, n - 1, spl.GetMode());
    CLineArray2D firstLine = NewLine(), secondLine = NewLine();
    ConvertSpl2Lines(first, firstLine);
    ConvertSpl2Lines(second, secondLine);
    cvector<CLineArray2D> lines(m_LineArr);
    // Inserting pushes the old entry to index + 1, where the second part overwrites it; the
    // splines go the same way. Do not read spl after InsertOneSpline, which replaces the list it
    // refers to.
    InsertLines(&lines, index, firstLine);
    lines[index + 1] = std::move(secondLine);
    InsertOneSpline(index, first, false);
    m_SplineVarray[index + 1] = std::move(second);
    m_LineArr = std::move(lines);
    return 1;
}

void CToyMesh::Create3DCline() { m_3DCline.Clear(); }

}  // namespace qorb
