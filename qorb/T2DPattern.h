#pragma once
// The base library's 2D pattern object and its list of mesh-line segments. The flattening engine
// only constructs, copies and destroys one; it is stored with nothing of its own.
#include <cstdint>

#include "qorb/CMesh.h"
#include "qorb/ObjectBase.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

constexpr std::uint32_t kClassIdT2DPattern = 0xC20689D3u;

// Segments (x0, y0, x1, y1) of lines drawn over a mesh.
class CMeshLine {
public:
    Pnt4* GetSeg(int i) { return &m_Segs[i]; }
    const Pnt4* GetSeg(int i) const { return &m_Segs[i]; }
    unsigned GetSize() const { return m_Segs.size(); }
    // Size n; a short storage grows to exactly n.
    void resize(unsigned n) { m_Segs.resize(n); }

private:
    cvector<Pnt4> m_Segs;
};

class T2DPattern : public CGeoObj {
public:
    T2DPattern() = default;
    T2DPattern(const T2DPattern&) = default;
    T2DPattern& operator=(const T2DPattern&) = default;
    ~T2DPattern() override = default;

    std::uint32_t ClassID() const override { return kClassIdT2DPattern; }
    CObjectBase* CreateMe() const override { return new T2DPattern; }
    bool Save(CStreamBaseO&, C3DScene&) override { return true; }
    bool Load(CStreamBaseI&, C3DScene&) override { return true; }
    void ConvertToMs(CMesh& target) override { target = m_Mesh; }

    // The outline index, or 0 when the pattern has no outline.
    void SetCurOutline(int index) { m_nCurOutline = m_Outlines.empty() ? 0 : index; }
    int GetCurOutline() const { return m_nCurOutline; }

    CMeshLine m_MeshLine;
    String m_Name;
    cvector<cvector<Pnt3>> m_Outlines;
    int m_nCurOutline = 0;
    CMesh m_Mesh;
};

}  // namespace qorb
