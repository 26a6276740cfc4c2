#include "core/pattern/Template.h"

#include <cstring>

#include "core/piece/NestedPiece.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

// The four raw bytes of a tag; false when the stream ends first.
bool ReadTag(CStreamBaseI& is, char tag[4]) { return is.read(tag, 4) == 4; }

bool Is(const char tag[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

void ReportReadFailure() { platform::MessageBox(platform::Tr("读入数据失败!"), nullptr, MB_OK); }

// A count of items that take at least binaryBytes each in a binary stream (a text stream writes at
// least one byte per item).
std::uint32_t Count(CStreamBaseI& is, std::uint64_t binaryBytes, const char* what) {
    int n = 0;
    is >> n;
    return CheckCount(is, n, is.ascii() ? 1 : binaryBytes, what);
}

template <class T>
void ReadList(CStreamBaseI& is, cvector<T>& list, std::uint64_t binaryBytes, const char* what) {
    const std::uint32_t n = Count(is, binaryBytes, what);
    cvector<T> values(n);
    for (T& v : values) is >> v;
    list = std::move(values);
}

template <class T>
void WriteList(CStreamBaseO& os, const cvector<T>& list) {
    os << int(list.size());
    for (const T& v : list) os << v;
}

}  // namespace

// ---- cut-line record ----

void CCutlineInfo::Clear() {
    m_FaceIds.clear();
    m_CtrlPtCoords.clear();
    m_EdgeIds.clear();
    m_LayerId = -1;
}

bool CCutlineInfo::Save(CStreamBaseO& os) const {
    os << "LYID" << m_LayerId;
    os << "LNID" << m_LineId;
    os << "EIDA";
    WriteList(os, m_EdgeIds);
    os << "BLID" << m_Blid;
    os << "FIDA";
    WriteList(os, m_FaceIds);
    os << "MUVW";
    WriteList(os, m_CtrlPtCoords);
    os << "NORM" << m_Normal;
    os << "CFLG" << m_bLeft << m_bRight;
    os << "EPCL";
    WriteList(os, m_LeftIds);
    os << "EPCR";
    WriteList(os, m_RightIds);
    os << "EPRL";
    WriteList(os, m_LeftRatios);
    os << "EPRR";
    WriteList(os, m_RightRatios);
    os << "SYML" << m_bSymmetric;
    os << "OKOK";
    return true;
}

bool CCutlineInfo::Load(CStreamBaseI& is) {
    m_FaceIds.clear();
    m_CtrlPtCoords.clear();
    if (is.eof()) return true;
    char tag[4];
    for (;;) {
        if (!ReadTag(is, tag)) break;
        if (Is(tag, "LYID")) is >> m_LayerId;
        else if (Is(tag, "LNID")) is >> m_LineId;
        else if (Is(tag, "BLID")) is >> m_Blid;
        else if (Is(tag, "EIDA")) ReadList(is, m_EdgeIds, 4, "edge ids");
        else if (Is(tag, "FIDA")) ReadList(is, m_FaceIds, 4, "face ids");
        else if (Is(tag, "EPCL")) ReadList(is, m_LeftIds, 4, "left ids");
        else if (Is(tag, "EPCR")) ReadList(is, m_RightIds, 4, "right ids");
        else if (Is(tag, "EPRL")) ReadList(is, m_LeftRatios, 4, "left ratios");
        else if (Is(tag, "EPRR")) ReadList(is, m_RightRatios, 4, "right ratios");
        else if (Is(tag, "MUVW")) ReadList(is, m_CtrlPtCoords, 24, "control points");
        else if (Is(tag, "NORM")) is >> m_Normal;
        else if (Is(tag, "CFLG")) is >> m_bLeft >> m_bRight;
        else if (Is(tag, "ACLD") || Is(tag, "RATO")) {
            // the older one-value form of the left and right lists
            if (Is(tag, "ACLD")) {
                m_LeftIds = cvector<int>(1);
                m_RightIds = cvector<int>(1);
                is >> m_LeftIds[0] >> m_RightIds[0];
                if (!m_bLeft) m_LeftIds.clear();
                if (!m_bRight) m_RightIds.clear();
            } else {
                m_LeftRatios = cvector<float>(1);
                m_RightRatios = cvector<float>(1);
                is >> m_LeftRatios[0] >> m_RightRatios[0];
                if (!m_bLeft) m_LeftRatios.clear();
                if (!m_bRight) m_RightRatios.clear();
            }
        } else if (Is(tag, "SYML")) is >> m_bSymmetric;
        else if (Is(tag, "OKOK")) return true;
        else {
            if (is.eof()) break;
            ReportReadFailure();
            return false;
        }
        if (is.eof()) break;
    }
    is.mark_damaged();
    return true;
}

// ---- template ----

Template::Template() {
    m_Meshes.push_back(CToyMesh());
    m_RefMeshes.push_back(CToyMesh());
}

void Template::Clear() {
    m_Cutlines.clear();
    m_DartFlags.clear();
    m_EdgeCount = m_VertCount = m_FaceCount = m_VertIdSum = 0;
    m_TxtFilePath = String();
    m_Meshes.clear();
    m_RefMeshes.clear();
    m_FitSplines.clear();
    m_Meshes.push_back(CToyMesh());
    m_RefMeshes.push_back(CToyMesh());
}

CCutlineInfo Template::GetCutLineMessage(int i) const {
    return i >= 0 && i < int(m_Cutlines.size()) ? m_Cutlines[i] : CCutlineInfo();
}

void Template::AddMesh(CToyMesh mesh) {
    if (m_Meshes.size() == 0) m_Meshes.push_back(CToyMesh());
    m_Meshes.insert(m_Meshes.end() - 1, mesh);
}

void Template::AddRefMesh(CToyMesh mesh) {
    if (m_RefMeshes.size() == 0) m_RefMeshes.push_back(CToyMesh());
    m_RefMeshes.insert(m_RefMeshes.end() - 1, mesh);
}

CToyMesh Template::GetMesh(int i) const { return i >= 0 && i < int(m_Meshes.size()) ? m_Meshes[i] : CToyMesh(); }

CToyMesh Template::GetRefMesh(int i) const {
    return i >= 0 && i < int(m_RefMeshes.size()) ? m_RefMeshes[i] : CToyMesh();
}

void Template::DeleteMesh(int i) {
    if (i < 0 || i + 1 >= int(m_Meshes.size()) || i + 1 >= int(m_RefMeshes.size())) return;
    m_Meshes.erase(m_Meshes.begin() + i);
    m_RefMeshes.erase(m_RefMeshes.begin() + i);
}

bool Template::Save(CStreamBaseO& os) const {
    C3DScene scene;
    os << "VERS" << true;
    os << "ESIZ" << m_EdgeCount << "VSIZ" << m_VertCount << "FSIZ" << m_FaceCount << "IDSM" << m_VertIdSum;
    os << "FPTH" << m_TxtFilePath;
    os << "CLMS" << int(m_Cutlines.size());
    for (const CCutlineInfo& c : m_Cutlines) {
        const bool written = c.Save(os);
        os << written;
    }
    // One dart flag per cut-line record: a short flag list is padded with 0 so the count holds.
    os << "DART" << int(m_Cutlines.size());
    for (int i = 0; i < int(m_Cutlines.size()); ++i) os << DartFlag(i);
    auto pieces = [&](const char* tag, const cvector<CToyMesh>& list) {
        os << tag << int(list.size());
        for (int i = 0; i + 1 < int(list.size()); ++i) list[i].Save(os, scene);
    };
    pieces("MESH", m_Meshes);
    pieces("RFMS", m_RefMeshes);
    os << "FTSP" << int(m_FitSplines.size());
    for (const C3DSpline& s : m_FitSplines) s.SaveSplTp(os);
    os << "OKOK";
    return true;
}

bool Template::Load(CStreamBaseI& is, int, int, int, bool formB) {
    C3DScene scene;
    m_EdgeCount = m_VertCount = m_FaceCount = m_VertIdSum = 0;
    m_Cutlines.clear();
    bool version = false;
    if (is.eof()) return true;
    char tag[4];
    auto pieces = [&](cvector<CToyMesh>& list, const char* what) {
        // A piece takes at least its "PROP" and "XXOK"; the list grows as pieces are read, so a
        // damaged count cannot claim memory the stream does not back.
        int n = 0;
        is >> n;
        if (n > 1) CheckCount(is, n - 1, is.ascii() ? 1 : 8, what);
        else CheckCount(is, n, 1, what);
        cvector<CToyMesh> read;
        for (int i = 0; i + 1 < n; ++i) {
            read.push_back(CToyMesh());
            ReadNestedPiece(read.back(), is, [&](CToyMesh& piece) { return piece.Load(is, scene); });
        }
        // The last entry is the empty slot; a count of 0 still leaves one.
        read.push_back(CToyMesh());
        list = std::move(read);
    };
    for (;;) {
        if (!ReadTag(is, tag)) break;
        if (Is(tag, "VERS")) is >> version;
        else if (Is(tag, "IPAV")) formB = true;
        else if (Is(tag, "ESIZ")) is >> m_EdgeCount;
        else if (Is(tag, "VSIZ")) is >> m_VertCount;
        else if (Is(tag, "FSIZ")) is >> m_FaceCount;
        else if (Is(tag, "IDSM")) is >> m_VertIdSum;
        else if (Is(tag, "FPTH")) is >> m_TxtFilePath;
        else if (Is(tag, "CLMS")) {
            // an empty record is "OKOK" and its bool
            const std::uint32_t n = Count(is, 5, "cut-line records");
            m_Cutlines = cvector<CCutlineInfo>(n);
            for (CCutlineInfo& c : m_Cutlines) {
                if (!c.Load(is)) return false;
                char written;
                is.read(&written, 1);
            }
        } else if (Is(tag, "DART")) ReadList(is, m_DartFlags, 4, "dart flags");
        else if (Is(tag, "MESH")) pieces(m_Meshes, "pieces");
        else if (Is(tag, "RFMS")) pieces(m_RefMeshes, "reference pieces");
        else if (Is(tag, "FTSP")) {
            const std::uint32_t n = Count(is, 4, "fit splines");
            cvector<C3DSpline> splines;
            for (std::uint32_t i = 0; i < n; ++i) {
                splines.push_back(C3DSpline());
                C3DSpline& s = splines.back();
                if (formB) s.LoadForTp_B(is);
                else if (version) s.LoadSplTp(is);
                else s.Load(is);
                s.SetID(int(i));
            }
            m_FitSplines = std::move(splines);
        } else if (Is(tag, "OKOK")) return true;
        else {
            ReportReadFailure();
            return false;
        }
        if (is.eof()) break;
    }
    is.mark_damaged();
    return true;
}

}  // namespace qorb
