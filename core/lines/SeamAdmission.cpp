// The straight line of the network: the plane choice among five trials, and the admission that every
// new line of the line tools goes through before it joins the network.
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

// Has C3DLine lay a straight line, ending on or off the model depending on whether endFace is
// negative, and hands it to AdmitNewLine. If the view direction lies in the plane, the given
// normal is used alone; otherwise turned planes compete on copies of the end, and only the
// winner's end face and point are written back. Admission keeps a fixed order: id, dart start,
// duplicate test, crossings, the rule for the line's type, and only then storage in clines.
bool CSeamLine::CreateStraightLine(const Pnt3& viewDir, const ZBaseMesh* mesh, int startFace, const Pnt3& startPt,
                                   int& endFace, Pnt3& endPt, const Pnt3& dirPt, const Pnt3& normal, int type,
                                   int layer, bool& exists) {
    exists = false;
    if (!mesh || startFace < 0 || startFace >= mesh->GetFSize()) return false;
    auto attempt = [&](C3DLine& line, const Pnt3& n, int& ef, Pnt3& ep) {
        if (ef < 0) return line.CreateStraightLineOutModel(viewDir, mesh, startFace, startPt, ef, ep, n, type, layer);
        return line.CreateStraightLineOnModel(viewDir, mesh, startFace, startPt, ef, ep, dirPt, n, type, layer);
    };

    C3DLine best;
    if (std::fabs(viewDir.dotmultiple(normal)) < 0.0001) {
        if (!attempt(best, normal, endFace, endPt)) return false;
    } else {
        // Five planes turned about the chord by up to two steps of 7.2 degrees; the line crossing the
        // fewest edges wins, the earlier one on a tie.
        const Pnt3 u = (endPt - startPt).Normalize();
        const Pnt3 w = normal.Cross(u);
        bool found = false;
        int bestFace = endFace;
        Pnt3 bestPt = endPt;
        for (int j = -2; j <= 2; ++j) {
            const double a = j * M_PI / 25;
            const double s = double(float(std::sin(a))), c = double(float(std::cos(a)));
            int ef = endFace;
            Pnt3 ep = endPt;
            C3DLine trial;
            if (!attempt(trial, normal * c + w * s, ef, ep)) continue;
            // The found test lets the first success in; without it the empty best, having no edge
            // points, could never be beaten.
            if (!found || trial.ipts.size() < best.ipts.size()) {
                best = trial;
                bestFace = ef;
                bestPt = ep;
                found = true;
            }
        }
        if (!found) return false;
        endFace = bestFace;
        endPt = bestPt;
    }
    // The line keeps the caller's normal, not that of the turned plane that won.
    best.norm = normal;
    best.type = type;
    best.layer = layer;
    return AdmitNewLine(mesh, best, AdmitCrossing::withLayer, exists);
}

// False with exists set means an equal line is already there; false without it means the rule for
// the line's type refused it. The id comes first because crossing records on other lines name it.
bool CSeamLine::AdmitNewLine(const ZBaseMesh* mesh, C3DLine& line, AdmitCrossing how, bool& exists) {
    exists = false;
    line.id = GetNewId();  // used up even when the line is refused

    if (line.type == C3DLine::kDart) {
        for (unsigned i = 0; i < clines.size(); ++i) {
            const C3DLine& c = clines[i];
            if (c.type != C3DLine::kDart || !Is2PtsVeryNear(c.cpt[0], line.cpt[0])) continue;
            const Pnt3 side = line.ipts.empty() ? line.cpt[1] : line.ipts[0];
            line.cpt[0] = GetMultiDartsStPt(mesh, int(i), side);
        }
    }

    if (SameLineExist(line, 0.001)) {
        exists = true;
        return false;
    }

    if (!line.measureLine || how == AdmitCrossing::withNetworkAlways) {
        if (how == AdmitCrossing::withLayer)
            ComputeInterPointsWithCLines(mesh, line, line.layer);
        else
            ComputeInterPointsWith(line, mesh, true);
    }

    bool refused = false;
    switch (line.type) {
    case C3DLine::kCuttingLine:
    case C3DLine::kFitSpline:
        refused = IsInterDartorTuck(line);
        break;
    case C3DLine::kDart:
        refused = IsInterCLineOrDartOrTuck(line);
        break;
    case C3DLine::kTuck:
        // AddInterInfo has already dropped crossings near the tuck's own ends, so with withLayer
        // one remaining crossing is enough to refuse it.
        refused = how == AdmitCrossing::withLayer ? !line.interClineIds.empty() : IsTuckInterOtherLines(line);
        break;
    default:
        break;
    }
    if (refused) {
        if (clearInterOnReject) ClearCLinesInterInfo();
        // Computing the crossings has already written records on the crossed lines, so a refused
        // line has to take them back by its id.
        DeleteInterInfo(line.id);
        return false;
    }
    clines.push_back(line);
    return true;
}

}  // namespace qorb
