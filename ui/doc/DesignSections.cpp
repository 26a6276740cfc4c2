#include "ui/doc/DesignSections.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "model/ZModel.h"
#include "qorb/DiskText.h"
#include "qorb/Stream.h"
#include "sys/Log.h"
#include "ui/doc/DocState.h"

namespace {

// An input stream over a range of bytes held elsewhere, so the reader can start at any offset
// without copying the rest of the body.
class SpanInput : public qorb::CStreamBaseI {
public:
    SpanInput(std::string_view bytes, bool text) : qorb::CStreamBaseI(text), m_bytes(bytes) {}
    unsigned read_buffer(void* bytes, unsigned count) override {
        std::size_t n = std::min<std::size_t>(count, m_bytes.size() - m_pos);
        std::memcpy(bytes, m_bytes.data() + m_pos, n);
        m_pos += n;
        return unsigned(n);
    }

protected:
    std::uint64_t source_left() override { return m_bytes.size() - m_pos; }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Tags the reader knows, as written (the 4 letters plus the blank where the writer puts one).
constexpr const char* kBlankTags[] = {"UNIT ", "MATR ", "GMTR ", "RD2D ", "CMRA ", "SCAL ", "EXPF ",
                                      "NAME ", "WPDF ", "DGDF ", "WTDF ", "MAID ", "MDTR ", "CTRV "};
constexpr const char* kFlagTags[] = {"GRAN", "GNDN", "GNUP"};
// The chunks a design model starts with: what may follow "MODL " (or the older "CLNP").
constexpr const char* kModelChunks[] = {"MDMS", "EPMS", "REMS", "CTLN", "FSPL", "CENF", "CENV", "CURV",
                                        "LAYE", "LAYT", "LAYD", "TDIL", "SMCT", "LOUT", "XPTN", "TEND"};

bool StartsWith(std::string_view s, std::size_t at, const char* tag) {
    std::size_t n = std::strlen(tag);
    return at + n <= s.size() && std::memcmp(s.data() + at, tag, n) == 0;
}

// A model section: "MODL" or "CLNP", its separators, then a model chunk tag within 2 bytes.
bool IsModelStart(std::string_view s, std::size_t at) {
    if (!StartsWith(s, at, "MODL") && !StartsWith(s, at, "CLNP")) return false;
    for (std::size_t skip = 0; skip <= 2; ++skip) {
        for (const char* chunk : kModelChunks)
            if (StartsWith(s, at + 4 + skip, chunk)) return true;
        if (at + 4 + skip >= s.size()) break;
        char c = s[at + 4 + skip];
        if (c != ' ' && c != '\n' && c != '\r') break;
    }
    return false;
}

bool IsFlagStart(std::string_view s, std::size_t at, bool binary) {
    for (const char* tag : kFlagTags) {
        if (!StartsWith(s, at, tag) || at + 6 > s.size()) continue;
        char v = s[at + 4];
        bool flag = binary ? (v == 0 || v == 1) : (v == '0' || v == '1');
        if (flag && s[at + 5] == '\n') return true;
    }
    return false;
}

// Where a known section starts.
bool IsSyncPoint(std::string_view s, std::size_t at, bool binary) {
    if (at + 4 == s.size() && StartsWith(s, at, "FEND")) return true;
    for (const char* tag : kBlankTags)
        if (StartsWith(s, at, tag)) return true;
    return IsFlagStart(s, at, binary) || IsModelStart(s, at);
}

// Thrown when a section holds a value it may not: the reader resyncs.
struct BadSection {
    const char* why;
};

// Reads the values of one section with the design file's separators.
class Values {
public:
    Values(SpanInput& s, bool binary) : m_s(s), m_binary(binary) {}

    // The blank after a tag that is written with one.
    void blank() {
        if (m_binary) expect(" ", "blank after the tag");
    }
    template <class T>
    T get() {
        T v{};
        m_s >> v;
        separator();
        return v;
    }
    // A text as WriteTextValue writes it: in text mode a token, or in quotes when it is none.
    qorb::String text() {
        qorb::String t = qorb::ReadTextValue(m_s);
        separator();
        return t;
    }
    double finite() {
        double v = get<double>();
        if (!std::isfinite(v)) throw BadSection{"value not finite"};
        return v;
    }
    qorb::Pnt3 point() {
        qorb::Pnt3 p;
        m_s >> p;
        separator();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) throw BadSection{"point not finite"};
        return p;
    }
    // A flag byte as the writer's bool: 0 or 1, nothing else.
    bool flag() {
        unsigned char v = 0;
        if (m_binary) {
            if (m_s.read(&v, 1) != 1) throw BadSection{"cut short"};
            separator();
        } else {
            int i = get<int>();
            v = (unsigned char)i;
            if (i != 0 && i != 1) throw BadSection{"flag not 0 or 1"};
        }
        if (v > 1) throw BadSection{"flag not 0 or 1"};
        return v != 0;
    }
    std::uint64_t left() { return m_s.bytes_left(); }
    bool binary() const { return m_binary; }
    // Binary: the one raw byte a writer put after a value, " " or "\n". Text: the value operators
    // already passed over it.
    void separator() {
        if (!m_binary) return;
        char c = 0;
        if (m_s.read(&c, 1) != 1) throw BadSection{"cut short"};
        if (c != ' ' && c != '\n') throw BadSection{"separator expected"};
    }

private:
    void expect(const char* bytes, const char* what) {
        char c = 0;
        if (m_s.read(&c, 1) != 1 || c != bytes[0]) throw BadSection{what};
    }
    SpanInput& m_s;
    bool m_binary;
};

// Reads the values of the section with the given tag into out. False for an unknown tag.
bool ReadSmallSection(std::string_view tag, Values& v, DesignSections& out) {
    if (tag == "UNIT") {
        v.blank();
        int unit = v.get<int>();
        int precision = v.get<int>();
        double grid = v.finite();
        if (unit < 0 || unit > 2) throw BadSection{"unit out of range"};
        if (precision < 1 || precision > 4) throw BadSection{"precision out of range"};
        if (!(grid > 0)) throw BadSection{"grid not positive"};
        out.unit = unit;
        out.precision = precision;
        out.grid = grid;
        out.hasUnit = true;
    } else if (tag == "MATR") {
        v.blank();
        out.matProperty = v.flag();
    } else if (tag == "GMTR") {
        v.blank();
        if (v.get<int>() != 0) throw BadSection{"geometry records not known"};
    } else if (tag == "RD2D") {
        v.blank();
        int mode = v.get<int>();
        if (mode < 0 || mode > 2) throw BadSection{"2D render mode out of range"};
        out.renderMode2D = mode;
    } else if (tag == "CMRA") {
        v.blank();
        int mode = v.get<int>();
        qorb::Pnt3 c0 = v.point();
        qorb::Pnt3 c1 = v.point();
        if (mode < 0) throw BadSection{"3D render mode out of range"};
        out.renderMode3D = mode;
        out.viewCorner[0] = c0;
        out.viewCorner[1] = c1;
    } else if (tag == "SCAL") {
        v.blank();
        double m = v.get<double>();
        // A scale nobody could have saved falls back to 1 rather than blow the design up.
        out.meshScale = std::isfinite(m) && m > 1e-6 && m < 1e6 ? m : 1.0;
    } else if (tag == "EXPF") {
        v.blank();
        out.exportExtension = v.text();
    } else if (tag == "GRAN") {
        out.grainDown = v.flag() ? 1 : 0;
    } else if (tag == "GNDN") {
        out.arrowLower = v.flag();
    } else if (tag == "GNUP") {
        out.arrowUpper = v.flag();
    } else if (tag == "NAME") {
        v.blank();
        out.materialName = v.text();
    } else if (tag == "WPDF") {
        v.blank();
        out.maxWarp = v.finite();
    } else if (tag == "DGDF") {
        v.blank();
        out.maxDiagonal = v.finite();
    } else if (tag == "WTDF") {
        v.blank();
        out.maxWeft = v.finite();
    } else if (tag == "MAID") {
        v.blank();
        out.materialId = v.get<int>();
    } else if (tag == "MDTR") {
        v.blank();
        int n = v.get<int>();
        // Each entry takes at least a flag, a separator, a length (text: one character) and a separator.
        if (n < 0 || std::uint64_t(n) * (v.binary() ? 7 : 4) > v.left()) throw BadSection{"tree count beyond the data"};
        std::vector<std::pair<bool, qorb::String>> tree;
        for (int i = 0; i < n; ++i) {
            bool shown = v.flag();
            qorb::String name = v.text();
            tree.emplace_back(shown, std::move(name));
        }
        out.modelTree = std::move(tree);
    } else if (tag == "CTRV") {
        v.blank();
        int index = v.get<int>();
        qorb::String file = v.text();
        double scale[3], offset[3];
        for (double& d : scale) d = v.finite();
        for (double& d : offset) d = v.finite();
        double rotation = v.finite();
        if (index < 0) throw BadSection{"texture index negative"};
        out.curTexture = index;
        out.curTextureFile = std::move(file);
        for (int i = 0; i < 3; ++i) {
            out.curTextureScale[i] = scale[i];
            out.curTextureOffset[i] = offset[i];
        }
        out.curTextureRotation = rotation;
    } else {
        return false;
    }
    return true;
}

}  // namespace

DesignSections SectionsOf(const DocState& state, int unit, int precision, double grid) {
    DesignSections s;
    s.unit = unit;
    s.precision = precision;
    s.grid = grid;
    s.hasUnit = true;
    s.matProperty = state.m_bMatProperty;
    s.renderMode2D = state.m_RenderMode2D;
    s.renderMode3D = state.m_RenderMode3D;
    s.viewCorner[0] = state.m_ViewCorner[0];
    s.viewCorner[1] = state.m_ViewCorner[1];
    s.meshScale = state.m_MeshScale;
    s.exportExtension = state.m_ExportExtension;
    s.grainDown = state.m_GrainDown;
    s.arrowLower = state.m_bArrowLower;
    s.arrowUpper = state.m_bArrowUpper;
    for (const _ModelTreeEntry& e : state.m_ModelTree) s.modelTree.emplace_back(e.shown, e.name);
    s.curTexture = state.m_CurTexture;
    s.curTextureFile = state.m_CurTextureFile;
    for (int i = 0; i < 3; ++i) {
        s.curTextureScale[i] = state.m_CurTextureScale[i];
        s.curTextureOffset[i] = state.m_CurTextureOffset[i];
    }
    s.curTextureRotation = state.m_CurTextureRotation;
    s.materialId = state.m_MaterialId;
    if (state.m_pModel) {
        const qorb::CToyMesh& mesh = state.m_pModel->m_Model;
        s.materialName = qorb::String(mesh.GetName().str());
        s.maxWarp = mesh.GetMaxDeformRatioWarp();
        s.maxDiagonal = mesh.GetMaxDeformRatioDig();
        s.maxWeft = mesh.GetMaxDeformRatioWeft();
    }
    return s;
}

bool WriteDesignSections(qorb::CStreamBaseO& out, const DesignSections& s, const qorb::ZModel& model,
                         qorb::C3DScene& scene) {
    out << "PAT\n";
    out << "UNIT " << s.unit << " " << s.precision << " " << s.grid << "\n";
    out << "MATR " << s.matProperty << "\n";
    out << "GMTR " << 0 << "\n";
    out << "RD2D " << s.renderMode2D << "\n";
    out << "CMRA " << s.renderMode3D << " " << s.viewCorner[0] << " " << s.viewCorner[1] << "\n";
    out << "SCAL " << s.meshScale << "\n";
    out << "EXPF ";
    qorb::WriteTextValue(out, s.exportExtension.view());
    out << "\n";
    out << "GRAN" << bool(s.grainDown != 0) << "\n";
    out << "GNDN" << s.arrowLower << "\n";
    out << "GNUP" << s.arrowUpper << "\n";
    out << "NAME ";
    qorb::WriteTextValue(out, s.materialName.view());
    out << "\n";
    out << "WPDF " << s.maxWarp << "\n";
    out << "DGDF " << s.maxDiagonal << "\n";
    out << "WTDF " << s.maxWeft << "\n";
    out << "MAID " << s.materialId << "\n";
    if (!s.modelTree.empty()) {
        out << "MDTR " << int(s.modelTree.size()) << "\n";
        for (const auto& [shown, name] : s.modelTree) {
            out << shown << " ";
            qorb::WriteTextValue(out, name.view());
            out << "\n";
        }
    }
    if (s.curTexture >= 0) {
        out << "CTRV " << s.curTexture << " ";
        qorb::WriteTextValue(out, s.curTextureFile.view());
        for (double d : s.curTextureScale) out << " " << d;
        for (double d : s.curTextureOffset) out << " " << d;
        out << " " << s.curTextureRotation << "\n";
    }
    out << "MODL \n";
    if (!model.SaveWY(out, scene)) return false;
    out << "FEND";
    return true;
}

bool DesignBodyOf(std::string_view file, std::string_view& body) {
    std::size_t pos = 0;
    while (pos < file.size()) {
        std::size_t end = file.find('\n', pos);
        std::size_t lineEnd = end == std::string_view::npos ? file.size() : end;
        if (lineEnd - pos > 2000) return false;
        bool led = file.compare(pos, 3, "LED") == 0;
        pos = end == std::string_view::npos ? file.size() : end + 1;
        if (led) {
            body = file.substr(pos);
            return true;
        }
    }
    return false;
}

SectionReadResult ReadDesignSections(std::string_view body, bool binary, float version, const CString& ext,
                                     qorb::C3DScene& scene, DesignSections& out,
                                     std::unique_ptr<qorb::ZModel>& model) {
    SectionReadResult r;
    std::size_t pos = 0;
    if (StartsWith(body, 0, "PAT")) {
        std::size_t end = body.find('\n');
        if (end == std::string_view::npos || end > 2000) return r;
        pos = end + 1;
    }
    auto resync = [&](std::size_t from, const char* why) {
        std::size_t at = from;
        while (at < body.size() && !IsSyncPoint(body, at, binary)) ++at;
        ++r.resyncs;
        std::string line = "design sections: " + std::string(why) + " at byte " + std::to_string(from - 1) +
                           ", going on at byte " + std::to_string(at);
        cLog.PutLog(2, "design", line.c_str());
        r.log.push_back(std::move(line));
        return at;
    };
    bool haveModel = false;
    while (pos + 4 <= body.size()) {
        std::string_view tag = body.substr(pos, 4);
        if (tag == "FEND") {
            r.trailer = pos + 4 == body.size();
            break;
        }
        if (IsModelStart(body, pos)) {
            SpanInput s(body.substr(pos + 4), !binary);
            // The blank (and the newline) between the tag and the first chunk.
            while (s.peek() == ' ' || s.peek() == '\n' || s.peek() == '\r') {
                char c;
                s.read(&c, 1);
            }
            auto read = std::make_unique<qorb::ZModel>();
            bool ok = false;
            try {
                ok = read->LoadWY(s, scene, version, ext, binary);
            } catch (const std::exception&) {
                // Cut short, damaged, or more than memory holds: the design does not open.
                ok = false;
            }
            if (!ok) return r;
            if (s.damaged()) r.damaged = true;
            model = std::move(read);
            haveModel = true;
            pos += 4 + std::size_t(s.bytes_read());
            continue;
        }
        SpanInput s(body.substr(pos + 4), !binary);
        Values v(s, binary);
        const char* why = "unknown section";
        try {
            // Each section reads into a copy, so a section that fails half-way changes nothing.
            DesignSections trial = out;
            if (ReadSmallSection(tag, v, trial)) {
                out = std::move(trial);
                pos += 4 + std::size_t(s.bytes_read());
                continue;
            }
        } catch (const BadSection& bad) {
            why = bad.why;
        } catch (const qorb::IOException&) {
            why = "section cut short";
        } catch (const std::exception&) {
            why = "section unreadable";
        }
        pos = resync(pos + 1, why);
    }
    // A design of 1.1 or later ends with the trailer; older files may end without one.
    bool trailerOk = r.trailer || version < 1.1f;
    r.ok = haveModel && trailerOk;
    return r;
}
