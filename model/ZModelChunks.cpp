// The model section of the design file ("MDMS" ... "TEND ") and the shorter 3D-model form ("TMMS" ...
// "TEND") that scenes use. The nested records (pieces, network, splines, pattern pieces) are written and
// read by their own classes.
//
// Reading keeps the model whole whatever the file holds: both piece lists always end with their work
// slot, the three layer lists keep one length, and counts are checked against the bytes that remain
// before anything is allocated (a damaged count raises IOException). A section that ends before its
// "TEND" keeps what was read and marks the stream damaged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/piece/NestedPiece.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/DiskText.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

constexpr unsigned long kNewLayerColor = 0xFFFF00ul;
// Fewest bytes a nested record (a piece, a spline, a pattern) can take: its first tag.
constexpr std::uint32_t kMinRecordBytes = 4;
constexpr int kMaxLineSkip = 2000;

String DefaultLayerName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "瞾E%d", i);
    return String(buf);
}

// Reads single bytes until a newline has been read, at most kMaxLineSkip of them.
void SkipLine(CStreamBaseI& is) {
    char c = 0;
    for (int i = 0; i < kMaxLineSkip && c != '\n'; ++i)
        if (is.read(&c, 1) != 1) return;
}

// A list chunk of pieces or refined meshes: count N (the work slot included), N - 1 records, then the
// work slot. A repeated chunk replaces the earlier one, as every other list chunk does: the work slot
// of the first must not become a piece. `read` reads one record into a new mesh (ReadNestedPiece: a
// record that fails leaves an empty mesh, so the pieces and refined meshes stay paired, and marks the
// stream damaged, as a record read damaged does). When a record fails, the read returns false at once
// if `failureEndsTheRead`.
template <class ReadOne>
bool ReadMeshList(TagReader& r, CStreamBaseI& is, cvector<CToyMesh*>& list, bool failureEndsTheRead, ReadOne read) {
    for (CToyMesh* mesh : list) delete mesh;
    list.clear();
    const int n = r.value<int>();
    if (n > 1) r.check_count(n - 1, kMinRecordBytes);
    for (int j = 0; j + 1 < n; ++j) {
        if (is.eof()) {
            is.mark_damaged();
            break;
        }
        auto mesh = std::make_unique<CToyMesh>();
        if (!ReadNestedPiece(*mesh, is, read) && failureEndsTheRead) return false;
        list.push_back(mesh.get());
        mesh.release();
    }
    list.push_back(new CToyMesh());
    return true;
}

void WritePoint(CStreamBaseO& os, const Pnt3& p) {
    os << p.x << " " << p.y << " " << p.z << "\n";
}

// A layer name as it is written: no longer on disk than the readers take, or the design would not
// open again. Such a name comes from a damaged file (each malformed byte reads as a replacement
// character, four bytes when written) or from a very long name; it loses characters at its end.
String LayerNameOnDisk(const String& name) {
    std::string_view v = name.view();
    constexpr std::size_t limit = ZModel::kMaxLayerNameLength;
    if (DiskLength(v) <= limit) return name;
    // Every character takes at least one byte on disk, so at most `limit` of them can stay.
    std::size_t end = 0;
    for (std::size_t chars = 0; end < v.size() && chars < limit; ++chars)
        do ++end; while (end < v.size() && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80);
    while (end > 0 && DiskLength(v.substr(0, end)) > limit)
        do --end; while (end > 0 && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80);
    return String(v.substr(0, end));
}

void ReportLayerNameTooLong() {
    platform::MessageBox(platform::Tr("读入层失败！层的数目太多了。"), nullptr, MB_OK);
}

}  // namespace

// ---- helpers shared by both forms ----

void ZModel::ResizeLayers(int count) {
    const unsigned n = unsigned(std::max(count, 0));
    m_LayerShow.resize(n, true);
    m_LayerColors.resize(n, kNewLayerColor);
    m_LayersCount = int(n);
}

// "LAYE" in both forms: the count and current layer, then a shown flag and a colour per layer.
void ZModel::ReadLayerStates(TagReader& r) {
    const int count = r.value<int>();
    m_CurLayerId = r.value<int>();
    const std::uint32_t n = r.check_count(count, 5, 2);
    ResizeLayers(int(n));
    if (m_LayerNames.size() != n) {
        m_LayerNames.clear();
        m_LayerNames.resize(n);
        for (std::uint32_t j = 0; j < n; ++j) m_LayerNames[j] = DefaultLayerName(int(j));
    }
    for (std::uint32_t j = 0; j < n; ++j) {
        bool show = false;
        unsigned long colour = 0;
        r.value(show);
        r.value(colour);
        m_LayerShow[j] = show;
        m_LayerColors[j] = colour;
    }
}

// After a read, whatever its outcome: the piece list ends with its work slot and the refined list is
// as long as the piece list (when it is not, it becomes copies of the pieces).
static void FinishPieceLists(ZModel& m) {
    cvector<CToyMesh*>& pieces = m.m_UnwrappedMeshes;
    cvector<CToyMesh*>& refined = m.m_RefinedMeshes;
    if (pieces.empty()) m.AddOneUnwrappedMesh(new CToyMesh());
    if (refined.size() == pieces.size()) return;
    for (CToyMesh* r : refined) delete r;
    refined.clear();
    refined.reserve(pieces.size());
    for (CToyMesh* p : pieces) m.AddOneRefinedMesh(p ? new CToyMesh(*p) : new CToyMesh());
}

// ---- the model section ----

bool ZModel::SaveWY(CStreamBaseO& os, C3DScene& scene) const {
    os << "MDMS" << "\n";
    if (!m_Model.SaveWY(os, scene)) return false;

    const CToyMesh empty;
    auto writeMeshes = [&](const char* tag, const cvector<CToyMesh*>& list) {
        const int n = int(list.size());
        os << tag << n << "\n";
        for (int i = 0; i + 1 < n; ++i) (list[i] ? list[i] : &empty)->SaveWY(os, scene);
    };
    writeMeshes("EPMS ", m_UnwrappedMeshes);
    writeMeshes("REMS ", m_RefinedMeshes);

    os << "CTLN" << "\n";
    m_CutLine.SaveV100(os);

    os << "FSPL " << int(m_FitSplines.size()) << "\n";
    for (const C3DSpline& s : m_FitSplines) s.SaveV100(os);

    os << "CENF " << unsigned(m_CenterFaces.size()) << "\n";
    for (int f : m_CenterFaces) os << f << " ";
    os << "CENV " << unsigned(m_CenterPoints.size()) << "\n";
    for (const Pnt3& p : m_CenterPoints) WritePoint(os, p);

    os << "CURV " << int(m_Curvatures.size()) << "\n";
    for (double c : m_Curvatures) os << c << " ";
    os << m_CurvatureMax << " " << m_CurvatureMin << "\n";

    // The layer count governs both layer chunks; a list shorter than it writes what a new layer has.
    const int layers = std::max(m_LayersCount, 0);
    os << "LAYE " << layers << " " << m_CurLayerId << "\n";
    for (int j = 0; j < layers; ++j) {
        const bool show = j < int(m_LayerShow.size()) ? bool(m_LayerShow[j]) : true;
        const unsigned long colour = j < int(m_LayerColors.size()) ? m_LayerColors[j] : kNewLayerColor;
        os << show << " " << colour << " ";
    }
    os << "LAYT " << layers << "\n";
    for (int j = 0; j < layers; ++j) {
        const String name = LayerNameOnDisk(j < int(m_LayerNames.size()) ? m_LayerNames[j] : DefaultLayerName(j));
        os << int(DiskLength(name.view())) << " " << name << "\n";
    }
    os << "LAYD " << m_DefaultLayer << "\n";

    // A text-mode string is one token: an empty name would vanish, so it travels as "None".
    os << "TDIL " << int(m_TextureNames.size()) << "\n";
    for (const String& t : m_TextureNames) os << (t.empty() ? String("None") : t) << "\n";

    os << "SMCT " << int(m_SmctPatterns.size()) << "\n";
    for (const CPattern& p : m_SmctPatterns) p.Save(os, scene);
    os << m_bHasSmctPatterns << "\n";

    os << "LOUT " << int(m_LayoutPatterns.size()) << "\n";
    for (const CPattern& p : m_LayoutPatterns) p.Save(os, scene);
    os << m_bLayoutInitialized << "\n";
    for (const Pnt3& p : m_SheetFrame) WritePoint(os, p);
    os << m_SheetWidth << " " << m_UsedLength << " " << m_UsedArea << " " << m_PiecesArea << " " << m_UseRatio
       << "\n";

    os << "TEND " << "\n";
    return true;
}

bool ZModel::LoadWY(CStreamBaseI& is, C3DScene& scene, float version, CString name, bool binary) {
    ClearUnwrappedMesh(false);
    is.SetAsciiMode(!binary);
    TagReader r(is, binary);

    // False when a piece fails (the caller then empties the list); refined meshes are not checked.
    auto readMeshes = [&](cvector<CToyMesh*>& list, bool pieces) {
        r.blank();
        return ReadMeshList(r, is, list, pieces, [&](CToyMesh& mesh) {
            if (!mesh.LoadWY(is, scene, version, name, binary)) return false;
            if (pieces) mesh.SetUnwrappedFlag(true);
            return true;
        });
    };
    // A pattern list: count, then the records; false (the list emptied) when one fails.
    auto readPatterns = [&](cvector<CPattern>& list) {
        r.blank();
        const std::uint32_t n = r.count<int>(kMinRecordBytes);
        for (std::uint32_t j = 0; j < n; ++j) {
            if (is.eof()) {
                is.mark_damaged();
                break;
            }
            list.push_back(CPattern());
            if (!list.back().LoadWY(is, version, name, binary)) {
                list.clear();
                return false;
            }
        }
        return true;
    };
    auto fail = [&]() {
        FinishPieceLists(*this);
        return false;
    };

    try {
        bool ended = false;
        while (!ended && r.next("TEND")) {
            if (r.is("MDMS")) {
                SkipLine(is);
                if (!m_Model.LoadWY(is, scene, version, name, binary)) return fail();
                if (m_Model.IsRecordDamaged()) is.mark_damaged();
            } else if (r.is("EPMS")) {
                if (!readMeshes(m_UnwrappedMeshes, true)) {
                    ClearUnwrappedMesh(false);
                    return fail();
                }
            } else if (r.is("REMS")) {
                readMeshes(m_RefinedMeshes, false);
            } else if (r.is("CTLN")) {
                SkipLine(is);
                m_CutLine.LoadWY(is, version, name, binary);
            } else if (r.is("FSPL")) {
                r.blank();
                const std::uint32_t k = r.count<int>(kMinRecordBytes);
                m_FitSplines.clear();
                m_FitSplines.resize(k);
                for (std::uint32_t j = 0; j < k; ++j) {
                    if (is.eof()) {
                        is.mark_damaged();
                        m_FitSplines.resize(j);
                        break;
                    }
                    C3DSpline& s = m_FitSplines[j];
                    s.LoadWY(is, version, name, binary);
                    if (version < 1.012f) {
                        // Older files number their splines by position.
                        s.SetID(int(j));
                        m_NextFitSplineId = int(j) + 1;
                    } else if (m_NextFitSplineId <= s.GetID()) {
                        m_NextFitSplineId = s.GetID() < INT32_MAX ? s.GetID() + 1 : INT32_MAX;
                    }
                }
            } else if (r.is("CENF")) {
                r.blank();
                const std::uint32_t n = r.count<unsigned>(4);
                m_CenterFaces.clear();
                m_CenterFaces.reserve(n);
                for (std::uint32_t j = 0; j < n; ++j) m_CenterFaces.push_back(r.value<int>());
            } else if (r.is("CENV")) {
                r.blank();
                const std::uint32_t n = r.count<unsigned>(24, 3);
                m_CenterPoints.clear();
                m_CenterPoints.reserve(n);
                for (std::uint32_t j = 0; j < n; ++j) {
                    Pnt3 p;
                    r.value(p.x);
                    r.value(p.y);
                    r.value(p.z);
                    m_CenterPoints.push_back(p);
                }
                if (n > 2)
                    for (int j = 0; j < 3; ++j) m_CenterFrame[j] = m_CenterPoints[j];
            } else if (r.is("CURV")) {
                r.blank();
                const std::uint32_t n = r.count<int>(8);
                m_Curvatures.clear();
                m_Curvatures.resize(n);
                for (double& c : m_Curvatures) r.value(c);
                r.value(m_CurvatureMax);
                r.value(m_CurvatureMin);
            } else if (r.is("LAYE")) {
                r.blank();
                ReadLayerStates(r);
            } else if (r.is("LAYT")) {
                r.blank();
                const std::uint32_t n = r.count<int>(binary ? 9 : 1, 2);
                ResizeLayers(int(n));
                m_LayerNames.resize(n);
                for (std::uint32_t j = 0; j < n; ++j) {
                    const int length = r.value<int>();
                    if (length > kMaxLayerNameLength) {
                        ReportLayerNameTooLong();
                        return fail();
                    }
                    if (length < 0) r.check_count(length, 1);
                    is.require(std::uint64_t(length), "layer name");
                    if (binary) {
                        is >> m_LayerNames[j];
                        r.separator();
                    } else {
                        m_LayerNames[j] = ReadDiskBytes(is, std::uint64_t(length));
                    }
                }
                if (!binary && n > 0) {
                    char c;
                    is.read(&c, 1);
                }
            } else if (r.is("LAYD")) {
                r.blank();
                m_DefaultLayer = r.value<int>();
            } else if (r.is("TDIL")) {
                r.blank();
                const std::uint32_t n = r.count<int>(4);
                m_TextureNames.clear();
                m_TextureNames.resize(n);
                for (String& t : m_TextureNames) {
                    is >> t;
                    r.separator();
                }
            } else if (r.is("XPTN")) {
                if (!readPatterns(m_XPatterns)) return fail();
            } else if (r.is("SMCT")) {
                if (!readPatterns(m_SmctPatterns)) return fail();
                r.value(m_bHasSmctPatterns);
            } else if (r.is("LOUT")) {
                if (!readPatterns(m_LayoutPatterns)) return fail();
                r.value(m_bLayoutInitialized);
                for (Pnt3& p : m_SheetFrame) {
                    r.value(p.x);
                    r.value(p.y);
                    r.value(p.z);
                }
                r.value(m_SheetWidth);
                r.value(m_UsedLength);
                r.value(m_UsedArea);
                r.value(m_PiecesArea);
                r.value(m_UseRatio);
            } else if (r.is("TEND")) {
                char two[2];
                is.read(two, 2);
                ended = true;
            }
            // Any other four bytes: the next four are the next tag.
        }
    } catch (...) {
        FinishPieceLists(*this);
        throw;
    }
    FinishPieceLists(*this);
    return true;
}

// ---- the 3D-model form ----
// Tags and values without separators, but for the layer names. The names go out as their raw disk
// bytes in both modes (what the reader takes), and a binary reader passes over the layer-name
// separators, so the form reads back as written in a binary stream too.

bool ZModel::Save(CStreamBaseO& os, C3DScene& scene) {
    os << "TMMS";
    m_Model.Save(os, scene);
    const CToyMesh empty;
    auto writeMeshes = [&](const char* tag, const cvector<CToyMesh*>& list) {
        const int n = int(list.size());
        os << tag << n;
        for (int i = 0; i + 1 < n; ++i) (list[i] ? list[i] : &empty)->Save(os, scene);
    };
    writeMeshes("EXMH", m_UnwrappedMeshes);
    writeMeshes("REMS", m_RefinedMeshes);
    os << "CURV" << int(m_Curvatures.size());
    for (double c : m_Curvatures) os << c;
    os << m_CurvatureMax << m_CurvatureMin;
    const int layers = std::max(m_LayersCount, 0);
    os << "LAYE" << layers << m_CurLayerId;
    for (int j = 0; j < layers; ++j) {
        const bool show = j < int(m_LayerShow.size()) ? bool(m_LayerShow[j]) : true;
        const unsigned long colour = j < int(m_LayerColors.size()) ? m_LayerColors[j] : kNewLayerColor;
        os << show << colour;
    }
    os << "LAYT" << layers << "\n";
    for (int j = 0; j < layers; ++j) {
        const String name = LayerNameOnDisk(j < int(m_LayerNames.size()) ? m_LayerNames[j] : DefaultLayerName(j));
        os << int(DiskLength(name.view())) << " ";
        WriteDiskBytes(os, name.view());
        os << "\n";
    }
    os << "FSPL" << int(m_FitSplines.size());
    for (const C3DSpline& s : m_FitSplines) s.Save(os);
    os << "TDIL" << int(m_TextureNames.size());
    for (const String& t : m_TextureNames) os << t;
    os << "TEND";
    return true;
}

bool ZModel::Load(CStreamBaseI& is, C3DScene& scene) {
    ClearUnwrappedMesh(false);
    const bool binary = !is.ascii();
    TagReader r(is, false);
    auto skipByte = [&]() {
        char c;
        if (binary) is.read(&c, 1);
    };
    auto readMeshes = [&](cvector<CToyMesh*>& list) {
        ReadMeshList(r, is, list, false, [&](CToyMesh& mesh) { return mesh.Load(is, scene); });
    };
    try {
        while (r.next("TEND")) {
            if (r.is("TMMS")) {
                if (!m_Model.Load(is, scene)) {
                    FinishPieceLists(*this);
                    return false;
                }
                if (m_Model.IsRecordDamaged()) is.mark_damaged();
            } else if (r.is("EXMH")) {
                readMeshes(m_UnwrappedMeshes);
            } else if (r.is("REMS")) {
                readMeshes(m_RefinedMeshes);
            } else if (r.is("CURV")) {
                const std::uint32_t n = r.count<int>(8);
                m_Curvatures.clear();
                m_Curvatures.resize(n);
                for (double& c : m_Curvatures) r.value(c);
                r.value(m_CurvatureMax);
                r.value(m_CurvatureMin);
            } else if (r.is("LAYE")) {
                ReadLayerStates(r);
            } else if (r.is("LAYT")) {
                const std::uint32_t n = r.count<int>(4, 1);
                skipByte();
                ResizeLayers(int(n));
                m_LayerNames.resize(n);
                for (std::uint32_t j = 0; j < n; ++j) {
                    const int length = r.value<int>();
                    if (length > kMaxLayerNameLength) {
                        ReportLayerNameTooLong();
                        FinishPieceLists(*this);
                        return false;
                    }
                    if (length < 0) r.check_count(length, 1);
                    skipByte();
                    is.require(std::uint64_t(length), "layer name");
                    m_LayerNames[j] = ReadDiskBytes(is, std::uint64_t(length));
                    skipByte();
                }
            } else if (r.is("FSPL")) {
                const std::uint32_t k = r.count<int>(kMinRecordBytes);
                m_FitSplines.clear();
                m_FitSplines.resize(k);
                for (std::uint32_t j = 0; j < k; ++j) {
                    if (is.eof()) {
                        is.mark_damaged();
                        m_FitSplines.resize(j);
                        break;
                    }
                    m_FitSplines[j].Load(is);
                }
            } else if (r.is("TDIL")) {
                const std::uint32_t n = r.count<int>(4);
                m_TextureNames.clear();
                m_TextureNames.resize(n);
                for (String& t : m_TextureNames) is >> t;
            } else if (r.is("TEND")) {
                break;
            }
        }
    } catch (...) {
        FinishPieceLists(*this);
        throw;
    }
    FinishPieceLists(*this);
    return true;
}

}  // namespace qorb
