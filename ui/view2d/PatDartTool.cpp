// Darts and knife pleats on a boundary line of the current piece: the geometric core of the insertion
// (darts spaced along the line, each opening a gap, the line bent by a radius found by bisection so
// that its end-to-end distance stays), its preview and side labels, and the knife-pleat tool's hover
// and right button.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;

constexpr double kNeighbourEnd = 0.02;
constexpr float kMaxTurn = 2.8274333f;  // 0.9 pi
constexpr double kNoRadius = 1000000.0;
constexpr double kClose = 0.02;
constexpr int kMaxTrials = 200;

Pnt3 Turn(const Pnt3& v, double a) {
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, 0);
}
Pnt3 TurnAbout(const Pnt3& p, const Pnt3& c, double a) { return c + Turn(p - c, a); }
double Dist(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
qorb::Pnt2 P2(const Pnt3& p) { return qorb::Pnt2(p.x, p.y); }

// The bent state of one trial.
struct Bend {
    cvector<cvector<Pnt3>> pieces;
    cvector<Pnt3> at, axis;
};

// Opens every dart of the unbent state by 2b about its pivot at radius R: the later pieces, dart
// points and axes turn.
void Open(Bend& s, double R, double b) {
    const int n = int(s.at.size());
    for (int k = 0; k < n; ++k) {
        const Pnt3 pivot = s.at[k] - s.axis[k] * R;
        for (int j = k + 1; j < int(s.pieces.size()); ++j)
            for (Pnt3& p : s.pieces[j]) p = TurnAbout(p, pivot, 2 * b);
        for (int j = k + 1; j < n; ++j) {
            s.at[j] = TurnAbout(s.at[j], pivot, 2 * b);
            s.axis[j] = Turn(s.axis[j], 2 * b);
        }
    }
}

double EndToEnd(const Bend& s) { return Dist(s.pieces.front().front(), s.pieces.back().back()); }

} // namespace

bool CPatView::CreateDartsOnLines(int line, int count, float width, float length) {
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!piece || selLines.size() != 1 || line < 0 || line >= piece->GetLineSize()) return false;
    // An opening wider than twice the length has no half angle; a dart of no length is no dart.
    if (count < 1 || !(length > 0) || !(width <= 2 * length) || !(width >= 0)) return false;
    const cvector<qorb::Pnt4>& segs = piece->GetLine(line).segments;
    if (segs.empty()) return false;
    cvector<Pnt3> poly;
    poly.push_back(Pnt3(segs[0].x, segs[0].y, 0));
    for (const qorb::Pnt4& s : segs) poly.push_back(Pnt3(s.z, s.w, 0));
    const Pnt3 first = poly.front(), last = poly.back();

    // The side: the point of a neighbouring line next to the junction, against this line's segment
    // there (the piece lies on that side of it at a convex corner).
    bool side = false;
    for (int k = 0; k < piece->GetLineSize(); ++k) {
        const cvector<qorb::Pnt4>& o = piece->GetLine(k).segments;
        if (k == line || o.empty()) continue;
        const Pnt3 os(o.front().x, o.front().y, 0), oe(o.back().z, o.back().w, 0);
        const bool atFirst = Dist(os, first) <= kNeighbourEnd || Dist(oe, first) <= kNeighbourEnd;
        const bool atLast = Dist(os, last) <= kNeighbourEnd || Dist(oe, last) <= kNeighbourEnd;
        if (!atFirst && !atLast) continue;
        const Pnt3 junction = atFirst ? first : last;
        const Pnt3 next = Dist(os, junction) <= kNeighbourEnd ? Pnt3(o.front().z, o.front().w, 0) : Pnt3(o.back().x, o.back().y, 0);
        const size_t n = poly.size();
        const Pnt3 a = atFirst ? poly[0] : poly[n - 2], b = atFirst ? poly[1] : poly[n - 1];
        side = IsPtOnLeft(P2(a), P2(b), P2(next));
        break;
    }
    float L = 0;
    for (const qorb::Pnt4& s : segs) L += float(std::hypot(s.z - s.x, s.w - s.y));
    const double C = Dist(first, last);

    const double halfW = width / 2.0;
    const float T = float(2 * std::asin(halfW / length) * count);
    const bool possible = width >= 0.001f && T <= kMaxTurn;
    const double rLo = possible ? halfW / std::sin(0.9 * M_PI / (2 * count)) : kNoRadius;
    const double rHi = possible ? halfW / std::sin(0.001 / (2 * count)) : kNoRadius;

    // The unbent state: dart points, axes, and the line cut at them.
    Bend flat;
    for (int k = 1; k <= count; ++k) {
        const double s = double(k) * L / (count + 1);
        const Pnt3 p = piece->ObtainPosOfSelLineByLength(s, line);
        const Pnt3 t = (piece->ObtainPosOfSelLineByLength(s + 0.1, line) - piece->ObtainPosOfSelLineByLength(s - 0.1, line)).Normalize();
        flat.at.push_back(p);
        flat.axis.push_back(side ? Pnt3(t.y, -t.x, 0) : Pnt3(-t.y, t.x, 0));
    }
    flat.pieces.resize(count + 1);
    {
        int k = 0;
        double walked = 0;
        flat.pieces[0].push_back(poly[0]);
        for (size_t i = 1; i < poly.size(); ++i) {
            const double seg = Dist(poly[i - 1], poly[i]);
            // Every dart point inside this segment (or at its end) ends a piece and starts the next.
            while (k < count && double(k + 1) * L / (count + 1) <= walked + seg + 1e-9) {
                flat.pieces[k].push_back(flat.at[k]);
                flat.pieces[k + 1].push_back(flat.at[k]);
                ++k;
            }
            flat.pieces[k].push_back(poly[i]);
            walked += seg;
        }
        for (; k < count; ++k) {
            flat.pieces[k].push_back(flat.at[k]);
            flat.pieces[k + 1].push_back(flat.at[k]);
        }
    }

    auto halfAngle = [&](double R) {
        const double b = std::asin(std::min(1.0, halfW / R));
        return side ? b : -b;
    };
    Bend bent = flat;
    double R = rLo, b = 0, lo = rLo, hi = rHi, dLo = 0, dHi = 0;
    bool result = true;
    for (int trial = 0; trial < kMaxTrials; ++trial) {
        if (trial == 2 && (!possible || !((C >= std::min(dLo, dHi)) && (C <= std::max(dLo, dHi))))) {
            result = false;
            bent = flat;
            R = rHi;
            break;
        }
        R = trial == 0 ? rLo : trial == 1 ? rHi : (lo + hi) / 2;
        b = halfAngle(R);
        bent = flat;
        Open(bent, R, b);
        const double d = EndToEnd(bent);
        if (trial == 0) dLo = d;
        else if (trial == 1) dHi = d;
        else if ((C - dLo) * (C - d) <= 0) hi = R, dHi = d;
        else lo = R, dLo = d;
        // The first two trials only bracket the distance.
        if (trial >= 2 && std::fabs(d - C) <= kClose) break;
    }

    // The bent line turned back onto its former end about its first point.
    const Pnt3 newLast = bent.pieces.back().back();
    // The signed angle from the former end to the new one, taken back (atan2 rather than acos: an
    // unbent line stays exactly where it was).
    const Pnt3 was = last - first, now = newLast - first;
    const double turn = -std::atan2(was.x * now.y - was.y * now.x, was.x * now.x + was.y * now.y);
    for (cvector<Pnt3>& pc : bent.pieces)
        for (Pnt3& p : pc) p = TurnAbout(p, first, turn);
    for (int k = 0; k < count; ++k) {
        bent.at[k] = TurnAbout(bent.at[k], first, turn);
        bent.axis[k] = Turn(bent.axis[k], turn);
    }

    dartInsertShapes = bent.pieces;
    dartInsertOutline.clear();
    b = halfAngle(R);
    for (int k = 0; k < count; ++k) {
        const Pnt3 P0 = bent.pieces[k].back(), P1 = bent.pieces[k + 1].front();
        const Pnt3 M = (P0 + P1) * 0.5, n = bent.axis[k];
        Pnt3 u = (P0 - n * R - M).Normalize();
        if (u.GetLength() == 0) u = n * -1.0;
        const double gap = Dist(P0, P1);
        cvector<Pnt3> o;
        o.push_back(P0);
        o.push_back(P1);
        if (dartInsertParam == 2) {
            o.push_back(P0 - n * length);
            o.push_back(P1 - Turn(n, 2 * b) * length);
            o.push_back(M - u * (0.1 * gap));
        } else {
            o.push_back(M + u * (length * std::cos(b)));
            o.push_back(M - u * (0.2 * gap));
        }
        dartInsertOutline.push_back(o);
    }
    if (dartInsertParam == 3) {
        cvector<Pnt3> chain, simple;
        for (size_t k = 0; k < bent.pieces.size(); ++k)
            for (size_t j = k == 0 ? 0 : 1; j < bent.pieces[k].size(); ++j) chain.push_back(bent.pieces[k][j]);
        dartSimplifiedSpline = qorb::CSpline();
        dartSimplifiedLine = qorb::CLineArray2D();
        if (SimplifyLines(chain, simple, 20.0, 0.8)) {
            dartSimplifiedSpline.ChangeMode(1);
            for (const Pnt3& p : simple) dartSimplifiedSpline.AddCtrlPt(p);
            piece->ConvertSpl2Lines(dartSimplifiedSpline, dartSimplifiedLine);
        }
    }
    return result;
}

void CPatView::ShowDartBeingInserted() {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const std::uint32_t c = patColors[kPatBoundaryLine];
    glColor3d((c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    constexpr double z = 10.0;
    for (const cvector<Pnt3>& pc : dartInsertShapes) {
        if (pc.size() < 2) continue;
        glBegin(GL_LINE_STRIP);
        for (const Pnt3& p : pc) glVertex3d(p.x, p.y, z);
        glEnd();
    }
    auto seg = [](const Pnt3& a, const Pnt3& b) {
        glVertex3d(a.x, a.y, z);
        glVertex3d(b.x, b.y, z);
    };
    glBegin(GL_LINES);
    for (const cvector<Pnt3>& o : dartInsertOutline) {
        if (o.size() == 4) {
            seg(o[0], o[2]), seg(o[1], o[2]), seg(o[0], o[3]), seg(o[1], o[3]);
        } else if (o.size() == 5) {
            seg(o[0], o[4]), seg(o[1], o[4]), seg(o[0], o[2]), seg(o[1], o[3]);
        }
    }
    glEnd();
    glColor4fv(colour);
}

void CPatView::ShowDartSideText() {
    const double scale = TextScale(750.0);
    const char* labels[2] = {"L", "R"};
    for (int k = 0; k < 2; ++k) {
        lengthText.SetColor(0x000000);
        lengthText.SetPosition(Pnt3(segmentLengthPos[k].x, segmentLengthPos[k].y, 40));
        lengthText.SetScale(scale);
        lengthText.Display(CString(labels[k]), GetTextAgent());
    }
}

bool CPatView::EditWrinkleDzOnMouseMove(CPoint point) {
    snapLineIndex = -1;
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!piece || point.x < 0 || point.y < 0) return false;
    snapFlag = snapCtlPntFlag = false;
    CWyDoc* doc = GetDocument();
    if (!doc || !doc->State().m_bSnap || !lineSnapOn || drawPoints.empty()) return false;
    const Pnt3 cursor = ModelPoint(point);
    if (pleatFirstPointSet) {
        if (drawPoints.size() < 2) drawPoints.push_back(cursor);
        else drawPoints[1] = cursor;
    }
    const int line = editEngine.PickSpline(point, true, piece);
    int seg = -1;
    Pnt3 p;
    snappedToLine = line >= 0 && editEngine.SnapToSplineLine(point, piece, line, p, seg, false);
    if (snappedToLine) {
        snapFlag = true;
        snapCtlPntFlag = false;
        snapPoint = Pnt3(p.x, p.y, 0);
    }
    return snappedToLine;
}

bool CPatView::EditWrinkleDzOnRBDown(CPoint) {
    drawStep = 0;
    if (GetAsyncKeyState(VK_MENU) < 0) return true;
    if (!drawPoints.empty()) {
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
        pleatFirstPointSet = pleatSecondPointSet = false;
    } else {
        toolMode = -1;
    }
    return true;
}

bool CPatView::AdjustDart(CPoint) { return true; }
