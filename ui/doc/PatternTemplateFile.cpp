#include "ui/doc/PatternTemplateFile.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/piece/CToyMesh.h"
#include "platform/Paths.h"
#include "qorb/Stream.h"

namespace {

void ScaleSpline(qorb::CSpline& spline, double f) {
    for (qorb::Pnt3& p : spline.GetCtrlPointArr()) {
        p.x *= f;
        p.y *= f;
    }
    // Tangent magnitudes are lengths too.
    int n = spline.GetTangentCount();
    if (n > 0) {
        std::vector<qorb::Pnt3> dirs;
        std::vector<double> in, out;
        for (int i = 0; i < n; ++i) {
            dirs.push_back(spline.GetTangentOfCtrlPnt(i));
            in.push_back(spline.GetMagnitudeOfTangent(i, 0) * f);
            out.push_back(spline.GetMagnitudeOfTangent(i, 1) * f);
        }
        spline.ClearTangent();
        for (int i = 0; i < n; ++i) spline.AddTangent(dirs[std::size_t(i)], in[std::size_t(i)], out[std::size_t(i)]);
    }
    if (spline.m_dStartSeamWidth > 0) spline.m_dStartSeamWidth *= f;
    if (spline.m_dEndSeamWidth > 0) spline.m_dEndSeamWidth *= f;
}

void ScaleTemplate(qorb::CToyMesh& piece, double f) {
    for (qorb::CSpline& s : piece.m_SplineVarray) ScaleSpline(s, f);
    for (qorb::CLineArray2D& l : piece.m_LineArr) {
        for (qorb::Pnt4& seg : l.segments) {
            seg.x *= f;
            seg.y *= f;
            seg.z *= f;
            seg.w *= f;
        }
        for (qorb::Pnt3& p : l.divPoints) {
            p.x *= f;
            p.y *= f;
        }
    }
}

// The scale written on the "PATN" line, when there is one that makes sense.
bool ScaleOfLine(const std::string& rest, double& scale) {
    std::size_t b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    std::size_t e = rest.find_first_of(" \t\r", b);
    if (e == std::string::npos) e = rest.size();
    double v = 0;
    auto [ptr, ec] = std::from_chars(rest.data() + b, rest.data() + e, v);
    if (ec != std::errc() || ptr != rest.data() + e) return false;
    if (!std::isfinite(v) || !(v > 1e-6 && v < 1e6)) return false;
    scale = v;
    return true;
}

}  // namespace

bool WritePatternTemplate(qorb::CStreamBaseO& out, const qorb::CToyMesh& piece, qorb::C3DScene& scene,
                          double meshScale) {
    out.SetAsciiMode(false);
    char number[64];
    auto [end, ec] = std::to_chars(number, number + sizeof number - 1, meshScale);
    *end = 0;
    out << "PATN " << number << "\n";
    if (!piece.SavePtnTemplate(out, scene)) return false;
    out << "FEND";
    return true;
}

bool ReadPatternTemplate(const std::string& path, qorb::CToyMesh& piece, qorb::C3DScene& scene, float version,
                         double meshScale) {
    qorb::CStreamFile in;
    if (!in.open(path.c_str(), qorb::CStreamFile::modeRead)) return false;
    // Only a complete file: its last four bytes are the trailer.
    std::uint64_t size = in.bytes_left();
    if (size < 8) return false;
    {
        std::FILE* f = static_cast<std::FILE*>(in.get_file());
        char tail[4];
        if (std::fseek(f, long(size - 4), SEEK_SET) != 0 || std::fread(tail, 1, 4, f) != 4 ||
            std::memcmp(tail, "FEND", 4) != 0)
            return false;
        std::rewind(f);
        in.initialize();
    }
    in.SetAsciiMode(false);
    const CString ext(platform::PathLowerExtension(path));
    qorb::CToyMesh read;
    double sourceScale = 0;
    bool haveRecord = false;
    try {
        char tag[4];
        while (in.read(tag, 4) == 4) {
            if (std::memcmp(tag, "FEND", 4) == 0) break;
            if (std::memcmp(tag, "PATN", 4) != 0 || haveRecord) return false;
            std::string rest;
            for (int n = 0;; ++n) {
                int c = in.peek();
                if (c < 0) return false;
                char ch;
                in.read(&ch, 1);
                if (ch == '\n') break;
                if (n >= 2000) return false;
                rest.push_back(ch);
            }
            if (!ScaleOfLine(rest, sourceScale)) sourceScale = 0;
            if (!read.LoadPtnTemplate(in, scene, version, ext, true)) return false;
            haveRecord = true;
        }
    } catch (const qorb::IOException&) {
        return false;
    }
    if (!haveRecord) return false;
    if (sourceScale > 0 && meshScale > 0 && sourceScale != meshScale) ScaleTemplate(read, meshScale / sourceScale);
    // The record reader starts from an empty piece; so does a template that read.
    piece = std::move(read);
    return true;
}
