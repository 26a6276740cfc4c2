#pragma once
// The network of the cut lines of one mesh: owns the lines, hands out their ids, keeps for each end
// of each line the indexes of the lines that meet it there (the links), and walks chains of linked
// lines. Links are indexes into the line list: inserting or deleting lines makes them stale until
// MakeLineLinks rebuilds them (GetLinesChangedFlag says when).
#include <cstdint>

#include "core/lines/C3DLine.h"
#include "core/lines/ClineInformIn2D.h"
#include "core/lines/IdPositions.h"

namespace qorb {

class ZBaseMesh;
class CStreamBaseO;
class CStreamBaseI;
class CSeamLine;

// Iteration over the lines of a network; the caller deletes the iterator.
template <class T>
class WIterator {
public:
    virtual ~WIterator() = default;
    virtual void First() = 0;
    virtual int Next() = 0;
    virtual bool IsDone() const = 0;
    virtual T& CurrentItem() = 0;
    virtual const T& CurrentItem() const = 0;
    virtual int CurrentIndex() const = 0;
};

template <class T>
class CClineIterator;
template <class T>
class ConstCutLineIterator;

class CSeamLine {
public:
    struct _UnLinkedCptInfo {
        int32_t w[3];
    };

    CSeamLine();
    CSeamLine(const CSeamLine&) = default;
    CSeamLine& operator=(const CSeamLine&) = default;
    // Moves hand the lists over; the records that hold a network rely on them not throwing.
    CSeamLine(CSeamLine&&) noexcept = default;
    CSeamLine& operator=(CSeamLine&&) noexcept = default;
    ~CSeamLine() = default;

    // Destroys every line; split lines, links, maxId and the flags stay.
    void Clear();

    // ---- lines ----
    void AddCLine(const C3DLine& line) { clines.push_back(line); }
    C3DLine& GetCLine(unsigned i) { return clines[i]; }
    const C3DLine& GetCLine(unsigned i) const { return clines[i]; }
    unsigned GetCLineSize() const { return clines.size(); }
    // Removes the line's id from the crossings of the other lines, then the line. Links are left.
    void DeleteCLine(unsigned i);
    void GetSplitCLine(cvector<C3DLine>& out) const { out = splitClines; }
    void ComupteRelateInfo(const ZBaseMesh& mesh);

    // ---- look-ups (first match in index order) ----
    C3DLine* GetCLineById(int id);
    const C3DLine* GetCLineById(int id) const;
    int GetClineIdBySplId(int id) const;  // the index of the line with that id, -1 when none
    // Writers that replace, reorder or refill lines of clines in place (keeping its length) say so
    // here; the id look-ups above would otherwise answer from the old lines.
    void MarkLineIdsChanged() { m_idPositions.Touch(); }
    bool IsCLineExist(int id) const { return GetClineIdBySplId(id) != -1; }
    bool IsLayerHasCLines(int layer) const;
    bool SameLineExist(const C3DLine& line, double unused) const;
    bool IsSameWithTempCLines(const C3DLine& line) const;

    // ---- ids and flags ----
    int& GetNewId() {
        if (maxId < INT32_MAX) ++maxId;  // a damaged file's largest id must not overflow
        return maxId;
    }
    int& GetMaxId() { return maxId; }
    void SetMaxId(int v) { maxId = v; }
    void SetLinesChangedFlag() {
        linesChanged = true;
        m_idPositions.Touch();
    }
    bool GetLinesChangedFlag() const { return linesChanged; }

    // ---- iterators (the caller deletes them; null when out of memory) ----
    WIterator<C3DLine>* CreateIterator();
    WIterator<C3DLine>* CreateConstIterator() const;

    // ---- crossings ----
    // Removes every reference to id from the crossings and crossing records of the other lines.
    void DeleteInterInfo(int id);

    // ---- links and chains ----
    bool MakeLineLinks(bool force, bool deep);
    bool MakeLineLinks(const cvector<_clineInformIn2D>& traces);
    void DelTooShortCline(bool deep);
    void RefineLinks();
    // The link accessors need a valid end and line index; k must be below the count.
    int GetOneCLineLinkedCLinesCount(int e, int i) const { return int(cptLinks[e][i].size()); }
    int GetOneCLineLinkedCLineIdx(int e, int i, int k) const { return cptLinks[e][i][k]; }
    int OneCLineLinkedAnotherCLineDirection(int a, int b, int& direction) const;
    bool FindLinkedLine(cvector<int>& chain, cvector<int>& directions, int start, int typeA, int typeB) const;
    bool FindLinkedLine(const cvector<int>& fatherIds, int start, cvector<int>& chain, int m) const;
    void GetAllSpecialLineLinkedIdxes(int i, cvector<int>& out, int passLimit) const;
    bool GetSpecialLineLinkedIdxesAndIDsOfcpt0(int i, cvector<int>& out, int passLimit) const;
    bool GetSpecialLineLinkedIdxesAndIDsOfcpt1(int i, cvector<int>& out, int passLimit) const;

    // False when a line's face or edge id names no element of mesh (see C3DLine::CheckMeshIds).
    bool CheckMeshIds(const ZBaseMesh& mesh) const;

    // ---- records ----
    // Readers: false on an unrecognised tag and on a link count above 2 (the extra lists are read and
    // dropped). A record cut short before "LIND" (or before its last line) gives true with what was
    // read and marks the stream damaged. Link indexes that name no line are dropped (and the links
    // marked for a rebuild); a damaged count raises IOException.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    bool LoadV100_single(CStreamBaseI& is, float version, CString name);
    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
    bool SaveFeatureLines(CStreamBaseO& os) const;
    bool LoadFeatureLines(CStreamBaseI& is);

    // ---- fields ----
    uint32_t word0 = 0;  // no role; copied with the network
    uint32_t word1 = 0;
    Pnt3 refPoint;
    cvector<C3DLine> clines;
    cvector<C3DLine> splitClines;
    cvector<cvector<int>> cptLinks[2];  // cptLinks[e][i]: the lines meeting end e of line i
    cvector<_UnLinkedCptInfo> unlinkedCpts;
    bool linkOpenEnds = false;  // the 3D view's link command asked for the open ends to be linked
    double tolerance = 0.008;
    int maxId = 0;
    bool linesChanged = true;
    bool clearInterOnReject = false;

private:
    enum class Form { design, v100, older };
    bool Read(CStreamBaseI& is, float version, const CString& name, bool withSeparators, Form form);
    void BuildLinks();
    void PrepareLinkLists();
    bool MarkTooShort(bool deep, cvector<char>& marked) const;
    void RaiseMaxId();
    // cptLinks[e][i], or an empty list when the links do not reach line i.
    const cvector<int>& Links(int e, int i) const;
    bool IsLine(int i) const { return i >= 0 && unsigned(i) < clines.size(); }
    bool WalkSpecial(int i, int firstEnd, cvector<int>& out, int passLimit) const;

public:
    // ---- creating lines: straight lines, adding and breaking, symmetric and central lines, plane
    // cuts (SeamStraightLines.cpp, SeamAddBreak.cpp, SeamSymmetry.cpp, SeamPlaneCut.cpp) ----
    bool CreateStraightLine(const Pnt3& viewDir, const ZBaseMesh* mesh, int startFace, const Pnt3& startPt,
                            int& endFace, Pnt3& endPt, const Pnt3& dirPt, const Pnt3& normal, int type, int layer,
                            bool& exists);
    bool CreateCLine(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& startPt, unsigned endFace,
                     const Pnt3& endPt, Pnt3 normal, int type, int layer, bool& exists);
    bool CreateCLineShortPath(const ZBaseMesh* mesh, unsigned startFace, const Pnt3& startPt, unsigned endFace,
                              const Pnt3& endPt, Pnt3 normal, int type, int layer, bool& exists);
    bool CreateCLineFromPoints(const ZBaseMesh& mesh, cvector<Pnt3> pts, cvector<int> edgeIds, int startFace,
                               int endFace, Pnt3 normal, int layer);
    bool DivideACline(const ZBaseMesh* mesh, C3DLine& line, int parts);
    bool BreakOneClineIntoSeveralOnes(const ZBaseMesh* mesh, const C3DLine& line, cvector<C3DLine>& pieces);
    bool BreakIntersectedCLinesApart(const ZBaseMesh* mesh);
    bool AddandBreakCline(const ZBaseMesh* mesh, Pnt3& startPt, Pnt3& endPt, int startFace, int endFace,
                          const cvector<int>& edgeIds, cvector<Pnt3>& pts, int startId, int endId, int layer);

    bool CreatCentralLines(const ZBaseMesh* mesh, const Pnt3& first, int startFace, const Pnt3& second, int unused,
                           bool replace, const Pnt3& viewDir, cvector<Pnt3>& sectionPts, cvector<int>& sectionFaces);
    bool CreateSymmetricLines(const ZBaseMesh* mesh, const Pnt3& first, int startFace, const Pnt3& second,
                              const Pnt3& viewDir, cvector<Pnt3>& sectionPts, cvector<int>& sectionFaces,
                              bool& crossing, int layer);
    bool CreateSymmetricLines(const ZBaseMesh* mesh, const Pnt3& planePt, int startFace, const Pnt3& unusedPt,
                              int unusedInt, const Pnt3& unusedPt2, cvector<Pnt3>& sectionPts,
                              cvector<int>& sectionFaces, bool& crossing, int layer, int type, bool roundBottom);

    bool PlaneCutting(const ZBaseMesh* mesh, Pnt3 startPt, int startFace, const Pnt3& refPt, const Pnt3& normal,
                      int layer);
    bool CreateOneCLineByInterPlane(const ZBaseMesh* mesh, Pnt3 startPt, int startFace, const Pnt3& refPt,
                                    const Pnt3& normal, int layer);
    bool CreateCLineByInterPlane(const ZBaseMesh* mesh, const Pnt3& first, int firstFace, const Pnt3& second,
                                 int unused1, int unused2, const Pnt3& viewDir);
    bool CreateCLineByInterPlane(const ZBaseMesh* mesh, const Pnt3& first, int firstFace, const Pnt3& second,
                                 int unused1, int unused2, const Pnt3& viewDir, int mustNotBeNegative, int layer,
                                 cvector<Pnt3>& unusedPts);
    bool CreateCLineByInterPlane(ZBaseMesh* mesh, Pnt3 startPt, int startFace, Pnt3 second, int unused,
                                 bool vertical, bool horizontal);

private:
    friend class SeamCreationProbe;  // lets the tests reach the ring builder
    bool Create4ClinesLp(const ZBaseMesh* mesh, const cvector<int>& edgeIds, const cvector<Pnt3>& pts, int layer);
    // Shared admission of a new line: id, dart start, duplicates, crossings, type rules, append.
    // withLayer: the straight line's layer-wise crossings; withNetwork: all crossings, skipped for a
    // measuring line; withNetworkAlways: all crossings in every case.
    enum class AdmitCrossing { withLayer, withNetwork, withNetworkAlways };
    bool AdmitNewLine(const ZBaseMesh* mesh, C3DLine& line, AdmitCrossing how, bool& exists);
    // The section search of the plane cuts; false when it fails before a result is formed.
    struct PlaneSearch;
    bool SearchPlaneSection(const ZBaseMesh* mesh, Pnt3& startPt, int startFace, const Pnt3& refPt,
                            const Pnt3& normal, int layer, PlaneSearch& out);

public:
    // ---- crossing computation, face and point queries, loops, end points and breaking
    // (SeamCrossings.cpp, SeamQueries.cpp, SeamLoops.cpp). A null mesh gives false or nothing. ----
    // Replaces the line's crossings with those it has with the network; with add, mirrors them onto
    // the crossed lines (an entry already there is not added twice).
    void ComputeInterPointsWith(C3DLine& line, const ZBaseMesh* mesh, bool add);
    void ComputeInterPointsWithCLines(const ZBaseMesh* mesh, C3DLine& line, int layer);
    bool ComputeIntersectionInOneFace(const ZBaseMesh* mesh, C3DLine& line, int face, const Pnt3& a, const Pnt3& b,
                                      int layer);
    void CollectClineInformation(const ZBaseMesh* mesh, const C3DLine& p, int i, int face, _InterInfo& record,
                                 int layer) const;
    bool ComputeInterPointsInfo(const ZBaseMesh* mesh, C3DLine& line, int face, const Pnt3& a, const Pnt3& b,
                                const _InterInfo& record) const;
    void ClearCLinesInterInfo();
    bool ConverIntersectionInfoFormOriCLToNewLines(const C3DLine& source, C3DLine& piece);
    int GetInterPtsNumForOneFace(int face, const cvector<CFaceInfoSort>& list) const;

    bool ComputeInterPoints(const ZBaseMesh* mesh, const Pnt3& a, const Pnt3& b, const _InterInfo& record,
                            Pnt3& point, int& id) const;
    bool CalGeneralFaceInfo(const ZBaseMesh* mesh, int face, const Pnt3& a, const Pnt3& b, int layer, Pnt3& point,
                            int& id) const;
    bool ComputeFirstFace(const ZBaseMesh* mesh, int face, const Pnt3& a, const Pnt3& b,
                          const cvector<int>& excluded, int layer, Pnt3& point, int& id) const;
    bool FilterFirstFace(const ZBaseMesh* mesh, int face, const Pnt3& p, const Pnt3& a, const Pnt3& b, int layer,
                         int& id, cvector<int>& touched) const;
    int IsInOneCline(const Pnt3& p, double tol) const;
    // The returned point lives in this network until the next call of the same form.
    const Pnt3* IsInOneCtrlPt(const Pnt3& p, double tol) const;
    const Pnt3* IsInOneCtrlPt(const Pnt3& p, double tol, const cvector<int>& excluded) const;
    bool GetInfByLenRatio(const ZBaseMesh* mesh, int id, double ratio, Pnt3& point, int& face) const;
    bool IsInterDartorTuck(const C3DLine& line) const;
    bool IsInterCLineOrDartOrTuck(const C3DLine& line) const;
    bool IsTuckInterOtherLines(const C3DLine& line) const;

    void DeletePointCLines();
    void DleLinesNotInClosedLoop();
    void ClearEndPointInformation();
    void JudgeEndPointOnOtherCline(const ZBaseMesh* mesh);
    bool BreakOneClineIntoTwo(const C3DLine& line, Pnt3 p, int face, C3DLine& first, C3DLine& second);

private:
    friend class SeamCrossingProbe;  // lets the tests reach the dart start and the mirroring
    void ComputeInterInfo(const ZBaseMesh* mesh, int face, const Pnt3& a, const Pnt3& b, C3DLine& line,
                          const cvector<_InterInfo>& records);
    void ComputeCLineInterPts(const ZBaseMesh* mesh, C3DLine& line, const cvector<_InterInfo>& records);
    void AddInterInfo(C3DLine& line);
    bool AddInterInfoToClosedLoop(C3DLine& line);
    int GetInSortedVarrayIdx(int face, const cvector<_InterInfo>& records) const;
    Pnt3 GetMultiDartsStPt(const ZBaseMesh* mesh, int i, const Pnt3& side) const;
    bool BreakAt(const C3DLine& line, const Pnt3& p, int pos, int step, C3DLine& first, C3DLine& second);

    // Which mesh faces each line's pieces lie in, so that a line meets only the lines of its own faces.
    // Checked against the lines before each use and brought up to date for the lines that changed.
    struct FacePiece {
        int line;  // index in clines
        int slot;  // -1 the whole line in one face, 0 the first piece, 1 the last, 2 + k the piece after edge k
    };
    struct IndexedLine {
        uint64_t key = 0;  // digest of the line's faces and edges when it was indexed
        cvector<int> faces;
    };
    mutable cvector<cvector<FacePiece>> m_facePieces;
    mutable cvector<IndexedLine> m_indexedLines;
    mutable const ZBaseMesh* m_indexMesh = nullptr;
    mutable int m_indexFaceCount = -1;
    mutable Pnt3 m_ctrlPtBuffer[2];
    CIdPositions m_idPositions;  // line id -> index in clines
    void SyncFaceIndex(const ZBaseMesh* mesh) const;
    // The pieces of the face's lines in index order, as CollectClineInformation gives them.
    void CollectFace(const ZBaseMesh* mesh, int face, int layer, const cvector<int>* excluded,
                     _InterInfo& record) const;
    // ---- end of the crossing, query and loop members ----
};

template <class T>
class CClineIterator : public WIterator<T> {
public:
    explicit CClineIterator(CSeamLine* owner) : m_owner(owner), m_count(int(owner->GetCLineSize())) {}
    void First() override { m_pos = 0; }
    int Next() override {
        if (m_pos < m_count) ++m_pos;
        return m_pos;
    }
    bool IsDone() const override { return m_pos >= m_count; }
    T& CurrentItem() override { return m_owner->GetCLine(unsigned(m_pos)); }
    const T& CurrentItem() const override { return m_owner->GetCLine(unsigned(m_pos)); }
    int CurrentIndex() const override { return m_pos; }

private:
    CSeamLine* m_owner;
    int m_pos = 0;
    int m_count;
};

template <class T>
class ConstCutLineIterator : public WIterator<T> {
public:
    explicit ConstCutLineIterator(const CSeamLine* owner) : m_owner(owner), m_count(int(owner->GetCLineSize())) {}
    void First() override { m_pos = 0; }
    int Next() override {
        if (m_pos < m_count) ++m_pos;
        return m_pos;
    }
    bool IsDone() const override { return m_pos >= m_count; }
    // The interface has only a modifiable slot here; the lines of a read-only network are read through it.
    T& CurrentItem() override { return const_cast<T&>(m_owner->GetCLine(unsigned(m_pos))); }
    const T& CurrentItem() const override { return m_owner->GetCLine(unsigned(m_pos)); }
    int CurrentIndex() const override { return m_pos; }

private:
    const CSeamLine* m_owner;
    int m_pos = 0;
    int m_count;
};

}  // namespace qorb
