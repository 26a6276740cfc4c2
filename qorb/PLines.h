#pragma once
// Polylines of point indices: a segment lists indices into a point list held elsewhere, with a kind
// (2 for outline and inner polylines, 0 for marks) and the index of the line it came from.
#include "qorb/cvector.h"

namespace qorb {

class CPLineSeg {
public:
    CPLineSeg() = default;
    CPLineSeg(int kind, int lineIdx) : m_nKind(kind), m_nLineIdx(lineIdx) {}

    void Add(int index) { m_Idx.push_back(index); }
    int GetCount() const { return int(m_Idx.size()); }
    int size() const { return GetCount(); }
    int& operator[](int i) { return m_Idx[i]; }
    int operator[](int i) const { return m_Idx[i]; }
    int GetAt(int i) const { return m_Idx[i]; }
    void Clear() { m_Idx.clear(); }
    cvector<int>& GetIndexArr() { return m_Idx; }
    const cvector<int>& GetIndexArr() const { return m_Idx; }

    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }
    int GetLineIdx() const { return m_nLineIdx; }
    void SetLineIdx(int idx) { m_nLineIdx = idx; }

    cvector<int> m_Idx;
    int m_nKind = 0;
    int m_nLineIdx = -1;
};

class CPLines {
public:
    // Appends a copy of the segment.
    void Add(const CPLineSeg& seg) { m_Segs.push_back(seg); }
    int GetCount() const { return int(m_Segs.size()); }
    int size() const { return GetCount(); }
    CPLineSeg& operator[](int i) { return m_Segs[i]; }
    const CPLineSeg& operator[](int i) const { return m_Segs[i]; }
    CPLineSeg& GetAt(int i) { return m_Segs[i]; }
    const CPLineSeg& GetAt(int i) const { return m_Segs[i]; }
    void Clear() { m_Segs.clear(); }
    cvector<CPLineSeg>& GetSegArr() { return m_Segs; }

    cvector<CPLineSeg> m_Segs;
};

} // namespace qorb
