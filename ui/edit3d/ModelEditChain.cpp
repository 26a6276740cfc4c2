// The merge tool's chain: lines clicked one after another, kept in order with the end at which each
// meets the one before, whole fit splines taken at once.
#include <algorithm>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::cvector;

namespace {

bool Holds(const cvector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The network indices of a fit spline's lines, in segment order (lines not found are left out).
cvector<int> SplineLines(const qorb::ZModel& model, int spline) {
    cvector<int> out;
    const qorb::CSeamLine& net = model.GetCutLine();
    for (int id : model.GetOneFitSpline(spline).m_ClineIds) {
        // The spline stores line ids while the chain works with network indices. The indices found
        // here hold only until a line is added to or taken out of the network.
        const int i = net.GetClineIdBySplId(id);
        if (i >= 0) out.push_back(i);
    }
    return out;
}

}  // namespace

// A refused line leaves the chain and its directions as they were, and the caller is not told. The
// link is asked for before the push, while back() is still the previous line.
void CModelEditEngine::AppendSelLine(int line) {
    if (line < 0 || !m_pDoc || !m_pDoc->GetModel()) return;
    const qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    if (unsigned(line) >= net.GetCLineSize()) return;
    const C3DLine& l = net.GetCLine(unsigned(line));
    if (l.IsCentralLine()) return;
    // Feature lines join only while the feature layer is the current one.
    if (l.layer == -1 && m_pDoc->GetCurLayerId() != -1) return;
    if (!m_selCLines.empty()) {
        int touching = -1;
        const int d = net.OneCLineLinkedAnotherCLineDirection(m_selCLines.back(), line, touching);
        if (d != -1) m_selLinkDirs.push_back(d);
    }
    m_selCLines.push_back(line);
}

// Ends are numbered 0 for the first control point and 1 for the last, and both stay -1 on failure.
// The first pair closer than 0.004 wins. If the last point of s1 meets the first of s2, end1 is 1
// and end2 is 0.
bool CModelEditEngine::FindTouchingSplineEnds(int s1, int s2, int& end1, int& end2) const {
    end1 = end2 = -1;
    if (!m_pDoc || !m_pDoc->GetModel() || s1 == s2) return false;
    const qorb::ZModel& model = *m_pDoc->GetModel();
    const int n = model.GetFitsplineVarraySize();
    if (s1 < 0 || s2 < 0 || s1 >= n || s2 >= n) return false;
    const qorb::C3DSpline &a = model.GetOneFitSpline(s1), &b = model.GetOneFitSpline(s2);
    if (a.GetCtrlPtCount() < 1 || b.GetCtrlPtCount() < 1) return false;
    const qorb::Pnt3 ea[2] = {a.GetCtrlPt(0), a.GetCtrlPt(a.GetCtrlPtCount() - 1)};
    const qorb::Pnt3 eb[2] = {b.GetCtrlPt(0), b.GetCtrlPt(b.GetCtrlPtCount() - 1)};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if ((ea[i] - eb[j]).GetLength() < 0.004) {
                end1 = i;
                end2 = j;
                return true;
            }
    return false;
}

void CModelEditEngine::MergeSelCLines(int line, int spline) {
    if (line < 0 || !m_pDoc || !m_pDoc->GetModel()) return;
    const qorb::ZModel& model = *m_pDoc->GetModel();
    const qorb::CSeamLine& net = model.GetCutLine();
    if (unsigned(line) >= net.GetCLineSize()) return;
    // A spline index past the list counts as no spline, and the click must then be on a cutting
    // line or a dart to have an effect.
    if (spline >= model.GetFitsplineVarraySize()) spline = -1;
    const C3DLine& clicked = net.GetCLine(unsigned(line));
    const bool plain = spline < 0 && (clicked.type == C3DLine::kCuttingLine || clicked.type == C3DLine::kDart);
    if (!plain && spline < 0) return;

    // Darts and other lines never mix in one chain.
    bool chainDart = false;
    for (int i : m_selCLines)
        if (i >= 0 && unsigned(i) < net.GetCLineSize() && net.GetCLine(unsigned(i)).type == C3DLine::kDart)
            chainDart = true;
    // An empty chain takes either kind, so the first click decides what the later ones must be.
    if (!m_selCLines.empty() && (clicked.type == C3DLine::kDart) != chainDart) return;

    // The selected spline that holds the chain's last line, -1 when it is a plain line.
    auto splineOfLast = [&]() {
        if (m_selCLines.empty()) return -1;
        for (int s : m_selSplines)
            if (s >= 0 && s < model.GetFitsplineVarraySize() && Holds(SplineLines(model, s), m_selCLines.back()))
                return s;
        return -1;
    };
    auto take = [&](const cvector<int>& lines, bool reversed) {
        if (reversed)
            for (int k = int(lines.size()) - 1; k >= 0; --k) AppendSelLine(lines[unsigned(k)]);
        else
            for (int i : lines) AppendSelLine(i);
    };

    if (plain) {
        if (m_selCLines.empty()) {
            AppendSelLine(line);
            return;
        }
        const int t = splineOfLast();
        // True when the chain is exactly one whole spline. Such a chain can still be turned round,
        // so the clicked line may join at either end of it.
        if (m_selSplines.size() == 1 && t >= 0 && m_selCLines.size() == SplineLines(model, t).size()) {
            int touching = -1;
            if (net.OneCLineLinkedAnotherCLineDirection(m_selCLines.back(), line, touching) == 1) {
                AppendSelLine(line);
                return;
            }
            // The line did not meet the spline's last line at end 1, so it has to meet the first
            // line at end 0. Lines a, b, c then become c, b, a before the clicked line is added.
            const cvector<int> lines = SplineLines(model, t);
            if (lines.empty() || Holds(m_selCLines, line) ||
                net.OneCLineLinkedAnotherCLineDirection(lines[0], line, touching) != 0)
                return;
            m_selCLines.clear();
            m_selLinkDirs.clear();
            take(lines, true);
            AppendSelLine(line);
            return;
        }
        if (Holds(m_selCLines, line)) return;
        int touching = -1;
        m_selLinkDirs.push_back(net.OneCLineLinkedAnotherCLineDirection(m_selCLines.back(), line, touching));
        m_selCLines.push_back(line);
        return;
    }

    // A line of a fit spline brings the whole spline (once).
    if (Holds(m_selSplines, spline)) return;
    const cvector<int> lines = SplineLines(model, spline);
    if (lines.empty()) return;
    if (m_selCLines.empty()) {
        take(lines, false);
    } else if (const int t = splineOfLast(); t < 0) {
        // touching receives the end at which the spline's line meets the chain. A first line met
        // at end 0 means the spline is taken forwards, a last line met at end 1 backwards.
        int touching = -1;
        net.OneCLineLinkedAnotherCLineDirection(m_selCLines.back(), lines[0], touching);
        if (touching == 0) {
            take(lines, false);
        } else {
            net.OneCLineLinkedAnotherCLineDirection(m_selCLines.back(), lines.back(), touching);
            if (touching != 1) return;
            take(lines, true);
        }
    } else {
        // mine is the touching end of the new spline, theirs that of the chain's last one. With
        // theirs 0 the chain is turned round first; with mine 1 the new lines go in backwards, so
        // c, d are added as d, c.
        int mine = -1, theirs = -1;
        if (!FindTouchingSplineEnds(spline, t, mine, theirs)) return;
        if (theirs == 0) {
            // take appends to m_selCLines, so it must read from a copy.
            const cvector<int> old = m_selCLines;
            m_selCLines.clear();
            m_selLinkDirs.clear();
            take(old, true);
        }
        take(lines, mine == 1);
    }
    // Recorded only after the spline was accepted, so a refused one can be clicked again later.
    m_selSplines.push_back(spline);
}
