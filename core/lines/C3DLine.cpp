#include "core/lines/C3DLine.h"

namespace qorb {

C3DLine::C3DLine() {
    ClearCline();
    layer = -1;
    id = -1;
    cf[0] = cf[1] = -1;
    measureLine = false;
}

void C3DLine::ClearCline() {
    edges.clear();
    ipts.clear();
    ifs.clear();
    interp.clear();
    interClineIds.clear();
    interpInFIds.clear();
    lnSegments.clear();
    baryCenterCoors.clear();
    for (int e = 0; e < 2; ++e) {
        cptOnCline[e] = false;
        cptOnClineIds[e].clear();
        cptOnClineRatios[e].clear();
    }
    fatherId = type = sourceType = lpid = spareWord = -1;
    mode = 0;
    symLine = false;
}

void C3DLine::ClearInterInfo() {
    interp.clear();
    interClineIds.clear();
    interpInFIds.clear();
}

void C3DLine::Deleteedge(int i) {
    if (!edges.empty() && i >= 0 && unsigned(i) < edges.size()) edges.erase(edges.begin() + i);
}

void C3DLine::DelOneIPt(int i) {
    if (i >= 0 && unsigned(i) < ipts.size()) ipts.erase(ipts.begin() + i);
}

void C3DLine::Deleteifs(int i) {
    if (!ifs.empty() && i >= 0 && unsigned(i) < ifs.size()) ifs.erase(ifs.begin() + i);
}

}  // namespace qorb
