// OBJ text into a mesh: one pass over the lines, faces through the kernel's face-line parser.
#include "ui/doc/ObjReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "core/mesh/NameLists.h"
#include "core/piece/CToyMesh.h"
#include "platform/Paths.h"
#include "sys/ReplaceFile.h"

namespace lumvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

// Up to max numbers of the line [p, end); the count read. Stops at the first token that is not a
// number, so "v 1 2 3 # note" reads three.
int ReadNumbers(const char* p, const char* end, double* out, int max) {
    int n = 0;
    while (n < max) {
        p = SkipBlanks(p, end);
        if (p >= end) break;
        if (*p == '+') ++p;  // from_chars takes no plus sign
        auto r = std::from_chars(p, end, out[n]);
        if (r.ec != std::errc()) break;
        p = r.ptr;
        if (p < end && !IsBlank(*p)) break;  // "1.5abc" is no number
        ++n;
    }
    return n;
}

// A regular file in one read of its size; anything else through the stream helper.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f) {
            bytes.resize(std::size_t(st.st_size));
            const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
            const bool ok = got == bytes.size() && !std::ferror(f);
            std::fclose(f);
            if (ok) return true;
        }
    }
    bool missing = false;
    if (hemrin::ReadFileContents(path, bytes, missing)) return true;
    error = (missing ? "no such file: " : "cannot read ") + path;
    return false;
}

std::string LineNumber(std::size_t line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

bool ReadObjText(const char* text, std::size_t size, qorb::CToyMesh& mesh, std::string& error,
                 ObjReadStats* stats) {
    error.clear();
    std::vector<qorb::Pnt3> positions;
    std::vector<qorb::Pnt2> uvs;
    std::vector<qorb::IntVec3> faces;
    qorb::cvector<qorb::IntVec3> tris;
    std::string why;
    {
        // Room for every vertex and face line up front: a large file is not copied while it grows.
        std::size_t v = 0, f = 0;
        for (const char* p = text; p < text + size;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(text + size - p)));
            if (p + 1 < text + size && (p[1] == ' ' || p[1] == '\t')) {
                if (*p == 'v') ++v;
                else if (*p == 'f') ++f;
            }
            p = nl ? nl + 1 : text + size;
        }
        positions.reserve(v);
        faces.reserve(f);
    }
    int skipped = 0;
    std::size_t lineNo = 0;
    const char* const stop = text + size;
    for (const char* line = text; line < stop;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', std::size_t(stop - line)));
        const char* end = nl ? nl : stop;
        ++lineNo;
        const char* p = SkipBlanks(line, end);
        const char* key = p;
        while (p < end && !IsBlank(*p)) ++p;
        const std::size_t keyLen = std::size_t(p - key);
        if (keyLen == 1 && *key == 'v') {
            double c[3];
            if (ReadNumbers(p, end, c, 3) < 3) {
                error = LineNumber(lineNo) + "a vertex needs three coordinates";
                return false;
            }
            if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) {
                error = LineNumber(lineNo) + "a vertex coordinate is not a finite number";
                return false;
            }
            if (positions.size() >= std::size_t(INT32_MAX)) {
                error = LineNumber(lineNo) + "too many vertices";
                return false;
            }
            positions.emplace_back(c[0], c[1], c[2]);
        } else if (keyLen == 2 && key[0] == 'v' && key[1] == 't') {
            double c[2] = {0, 0};
            // A malformed texture coordinate only costs the texture, never the mesh.
            if (ReadNumbers(p, end, c, 2) >= 1 && std::isfinite(c[0]) && std::isfinite(c[1]))
                uvs.emplace_back(c[0], c[1]);
            else
                uvs.emplace_back(0.0, 0.0);
        } else if (keyLen == 1 && *key == 'f') {
            // The parser reads from the keyword to the line feed; a leading blank would hide the "f".
            const int n = GetFaceNumber(key, tris, int(positions.size()), &why);
            if (!why.empty()) {
                error = LineNumber(lineNo) + why;
                return false;
            }
            if (n == 0) ++skipped;
            for (int i = 0; i < n; ++i) faces.emplace_back(tris[i].x - 1, tris[i].y - 1, tris[i].z - 1);
        }
        // Every other line (normals, groups, materials, comments, lines, points) carries nothing the
        // mesh keeps.
        line = nl ? nl + 1 : stop;
    }
    if (faces.empty()) {
        error = positions.empty() ? "no vertices and no faces" : "no face of three or more corners";
        return false;
    }
    if (faces.size() > std::size_t(INT32_MAX)) {
        error = "too many faces";
        return false;
    }

    qorb::CToyMesh out;
    out.SetVSize(int(positions.size()));
    const bool withUV = !uvs.empty() && uvs.size() == positions.size();
    for (int i = 0; i < int(positions.size()); ++i) {
        qorb::ZVert& v = out.GetV(i);
        v.Co3d() = positions[std::size_t(i)];
        if (withUV) v.UV() = uvs[std::size_t(i)];
    }
    out.SetFSize(int(faces.size()));
    for (int i = 0; i < int(faces.size()); ++i) {
        const qorb::IntVec3& f = faces[std::size_t(i)];
        out.GetF(i).SetVertex(f.x, f.y, f.z);
    }
    out.m_bHasTexCoord = withUV;
    if (stats) {
        stats->vertices = int(positions.size());
        stats->triangles = int(faces.size());
        stats->skippedFaces = skipped;
        stats->texCoords = withUV;
    }
    mesh = std::move(out);
    return true;
}

bool ReadObjFile(const std::string& path, qorb::CToyMesh& mesh, std::string& error, ObjReadStats* stats) {
    std::string text;
    if (!ReadWhole(platform::NativePath(path), text, error)) return false;
    return ReadObjText(text.c_str(), text.size(), mesh, error, stats);
}

}  // namespace lumvane
