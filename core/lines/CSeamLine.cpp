#include "core/lines/CSeamLine.h"

#include <new>

#include "core/geometry/Distance.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

CSeamLine::CSeamLine() { Clear(); }

void CSeamLine::Clear() {
    clines.clear();
    m_idPositions.Touch();
}

void CSeamLine::DeleteCLine(unsigned i) {
    if (i >= clines.size()) return;
    DeleteInterInfo(clines[i].id);
    clines.erase(clines.begin() + i);
    m_idPositions.Touch();
}

void CSeamLine::ComupteRelateInfo(const ZBaseMesh& mesh) {
    for (C3DLine& l : clines) l.ComupteRelateInfo(mesh);
}

C3DLine* CSeamLine::GetCLineById(int id) {
    int i = GetClineIdBySplId(id);
    return i < 0 ? nullptr : &clines[i];
}

const C3DLine* CSeamLine::GetCLineById(int id) const {
    int i = GetClineIdBySplId(id);
    return i < 0 ? nullptr : &clines[i];
}

int CSeamLine::GetClineIdBySplId(int id) const {
    return m_idPositions.Find(id, clines.begin(), clines.size(), [this](unsigned i) { return clines[i].id; });
}

bool CSeamLine::IsLayerHasCLines(int layer) const {
    for (const C3DLine& l : clines)
        if (l.layer == layer) return true;
    return false;
}

bool CSeamLine::SameLineExist(const C3DLine& l, double) const {
    const double edgeTol = double(0.3f);
    auto near = [](const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < 1e-5; };
    unsigned n = l.edges.size();
    for (const C3DLine& c : clines) {
        if (c.edges.size() != n || c.layer != l.layer) continue;
        bool same = near(c.cpt[0], l.cpt[0]) && near(c.cpt[1], l.cpt[1]);
        bool reversed = near(c.cpt[0], l.cpt[1]) && near(c.cpt[1], l.cpt[0]);
        if (!same && !reversed) continue;
        if (n == 0) return true;
        // Edge points beyond either list's count (a damaged line) make the lines differ.
        if (c.ipts.size() < n || l.ipts.size() < n) continue;
        bool apart = false;
        for (unsigned k = 0; k < n && !apart; ++k) {
            const Pnt3& q = same ? l.ipts[k] : l.ipts[n - 1 - k];
            apart = (c.ipts[k] - q).GetLength() > edgeTol;
        }
        if (!apart) return true;
    }
    return false;
}

bool CSeamLine::IsSameWithTempCLines(const C3DLine& l) const {
    for (const C3DLine& s : splitClines) {
        if (l.cf[0] == s.cf[0] && Is2PtsVeryNear(l.cpt[0], s.cpt[0]) && l.cf[1] == s.cf[1] &&
            Is2PtsVeryNear(l.cpt[1], s.cpt[1]))
            return true;
        if (l.cf[0] == s.cf[1] && Is2PtsVeryNear(l.cpt[0], s.cpt[1]) && l.cf[1] == s.cf[0] &&
            Is2PtsVeryNear(l.cpt[1], s.cpt[0]))
            return true;
    }
    return false;
}

WIterator<C3DLine>* CSeamLine::CreateIterator() { return new (std::nothrow) CClineIterator<C3DLine>(this); }

WIterator<C3DLine>* CSeamLine::CreateConstIterator() const {
    return new (std::nothrow) ConstCutLineIterator<C3DLine>(this);
}

void CSeamLine::DeleteInterInfo(int id) {
    for (C3DLine& l : clines) {
        if (l.id == id) continue;
        // Compact the three crossing lists together; entries beyond the id list stay as they are.
        unsigned n = l.interClineIds.size(), kept = 0;
        unsigned np = l.interp.size(), nf = l.interpInFIds.size();
        cvector<Pnt3> pts;
        cvector<int> faces;
        for (unsigned k = 0; k < n; ++k) {
            if (l.interClineIds[k] == id) continue;
            l.interClineIds[kept++] = l.interClineIds[k];
            if (k < np) pts.push_back(l.interp[k]);
            if (k < nf) faces.push_back(l.interpInFIds[k]);
        }
        if (kept != n) {
            for (unsigned k = n; k < np; ++k) pts.push_back(l.interp[k]);
            for (unsigned k = n; k < nf; ++k) faces.push_back(l.interpInFIds[k]);
            l.interClineIds.resize(kept);
            l.interp = pts;
            l.interpInFIds = faces;
        }
        unsigned records = 0;
        for (unsigned r = 0; r < l.interSectInfos.size(); ++r) {
            CInterSectInfoOfCline& info = l.interSectInfos[r];
            unsigned m = 0;
            for (unsigned k = 0; k < info.clineIds.size(); ++k)
                if (info.clineIds[k] != id) info.clineIds[m++] = info.clineIds[k];
            info.clineIds.resize(m);
            if (m == 0) continue;
            if (records != r) l.interSectInfos[records] = info;
            ++records;
        }
        l.interSectInfos.resize(records);
    }
}

bool CSeamLine::CheckMeshIds(const ZBaseMesh& mesh) const {
    for (const C3DLine& l : clines)
        if (!l.CheckMeshIds(mesh)) return false;
    return true;
}

const cvector<int>& CSeamLine::Links(int e, int i) const {
    static const cvector<int> none;
    if (e < 0 || e > 1 || i < 0 || unsigned(i) >= cptLinks[e].size()) return none;
    return cptLinks[e][i];
}

}  // namespace qorb
