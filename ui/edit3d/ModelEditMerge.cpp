// Merging a chain of selected cut lines (and the fit splines they belong to) into one fit spline
// through the chain's ends and joints.
#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

// Turns a chain of n lines into n + 1 points with a face for each: the free end of the first line,
// the joints, and the free end of the last. The selection must already be in chain order.
bool CModelEditEngine::GetSelLineChainPoints(cvector<Pnt3>& points, cvector<int>& faces) const {
    points.clear();
    faces.clear();
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    const qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    const int n = int(m_selCLines.size());
    if (n < 2) return false;
    for (int i : m_selCLines)
        if (i < 0 || unsigned(i) >= net.GetCLineSize()) return false;
    auto line = [&](int k) -> const C3DLine& { return net.GetCLine(unsigned(m_selCLines[unsigned(k)])); };
    auto put = [&](const C3DLine& l, int end) {
        points.push_back(l.cpt[end]);
        faces.push_back(l.cf[end]);
    };
    // The last line continues from the last point: its other end follows.
    auto putFarEnd = [&](const C3DLine& l) {
        const Pnt3 joint = points.back();
        if (Is2PtsVeryNear(l.cpt[0], joint)) put(l, 1);
        else if (Is2PtsVeryNear(l.cpt[1], joint)) put(l, 0);
        else return false;
        return true;
    };
    int first = -1;
    if (n == 2) {
        int touching = -1;
        // Two lines are asked directly which end of the first touches the second; longer chains
        // rely on the n - 1 directions stored with the selection.
        first = net.OneCLineLinkedAnotherCLineDirection(m_selCLines[0], m_selCLines[1], touching);
    } else {
        if (int(m_selLinkDirs.size()) != n - 1) return false;
        first = m_selLinkDirs[0];
    }
    if (first != 0 && first != 1) return false;
    // first is the end that joins the next line, so the opposite end opens the chain: with first =
    // 1, cpt[0] comes before cpt[1].
    put(line(0), 1 - first);
    put(line(0), first);
    // Each middle line adds only the end leading onwards, as its near end is already there. With 4
    // lines, k runs over 1 and 2, and the last line completes 5 points.
    for (int k = 1; k + 1 < n; ++k) {
        const int d = m_selLinkDirs[unsigned(k)];
        if (d != 0 && d != 1) return false;
        put(line(k), d);
    }
    if (putFarEnd(line(n - 1))) return true;
    points.clear();
    faces.clear();
    return false;
}

// Merges two or more lines. All checks come before the first removal, so a refused selection
// leaves the network's lines in place.
bool CModelEditEngine::MergeTwoCLines() {
    if (m_selCLines.size() < 2 || !m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    model.BackupCutlines();

    for (int i : m_selCLines)
        if (i < 0 || unsigned(i) >= net.GetCLineSize()) return false;
    bool dart = false, ordinary = false;
    const int layer = net.GetCLine(unsigned(m_selCLines[0])).layer;
    for (int i : m_selCLines) {
        const C3DLine& l = net.GetCLine(unsigned(i));
        if (l.type == C3DLine::kDart) dart = true;
        if (l.type == C3DLine::kCuttingLine || l.type == C3DLine::kFitSpline) ordinary = true;
        if (l.layer != layer) return false;
    }
    // Darts cannot be mixed with cutting or fit spline lines, because the one new spline is made
    // either as a dart or not.
    if (dart && ordinary) return false;

    cvector<Pnt3> points;
    cvector<int> faces;
    // The points must be read before the removal, while the selected indices still refer to these
    // lines.
    if (!GetSelLineChainPoints(points, faces)) return false;

    // These are full copies, which UndoFailedEdit needs if the new spline cannot be made once the
    // old lines are gone.
    const cvector<qorb::C3DSpline> splines = model.Get3DSplineArray();
    const qorb::CSeamLine before = net;
    const unsigned notchFrom = m_pDoc->State().m_Pending.notchPieces.size();
    RemoveSelCutlines(false);
    RemoveSelSplines(false);
    // Counted after the removal, so that the lines from this index on are those added by
    // AddFitSpline.
    const unsigned firstNew = net.GetCLineSize();
    if (!AddFitSpline(points, faces, layer, dart)) {
        UndoFailedEdit(before, splines, notchFrom);
        return false;
    }
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (unsigned i = firstNew; i < net.GetCLineSize(); ++i) {
        C3DLine& line = net.GetCLine(i);
        // Links are updated first, so the pending list receives the line in its updated state.
        UpdateCLineLinksAfterEdit(line);
        pending.lines.push_back(line);
        pending.lineKinds.push_back(3);
    }
    pending.splines.push_back(model.Get3DSplineArray().back());
    pending.splineKinds.push_back(3);
    return true;
}
