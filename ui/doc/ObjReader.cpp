// OBJ text into a mesh: one pass over the lines, faces through the kernel's face-line parser.
#include "ui/doc/ObjReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <cmath>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "core/mesh/NameLists.h"
#include "core/piece/CToyMesh.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

namespace lumvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

// Up to max numbers of the line [p, end); the count read. Stops at the first token that is not a
// number and puts it in *bad (when given).
int ReadNumbers(const char* p, const char* end, double* out, int max, std::string_view* bad = nullptr) {
    int n = 0;
    while (n < max) {
        p = SkipBlanks(p, end);
        if (p >= end) break;
        const char* token = p;
        const char* tokenEnd = token;
        while (tokenEnd < end && !IsBlank(*tokenEnd)) ++tokenEnd;
        if (*p == '+') ++p;  // from_chars takes no plus sign
        auto r = std::from_chars(p, tokenEnd, out[n]);
        if (r.ec != std::errc() || r.ptr != tokenEnd) {  // "1.5abc" and "3.1+e2" are no numbers
            if (bad) *bad = std::string_view(token, std::size_t(tokenEnd - token));
            break;
        }
        p = tokenEnd;
        ++n;
    }
    return n;
}

// The corners of a face line the parser took, in the order written with repeats kept (0-based), into
// written. The texture coordinate each corner names ("v/vt", "v/vt/vn"; relative indices count back
// from what was read so far) becomes its vertex's, unless one of its faces named one before. A corner
// without one is passed over; one beyond the coordinates read sets bad.
void TakeFaceCorners(const char* p, const char* end, long vertexCount, long uvCount, std::vector<int>& written,
                     std::vector<long>& vertexTex, bool& any, bool& bad) {
    written.clear();
    p = SkipBlanks(p + 1, end);  // past the "f"
    while (p < end) {
        const char* tokenEnd = p;
        while (tokenEnd < end && !IsBlank(*tokenEnd)) ++tokenEnd;
        long v = 0, vt = 0;
        auto rv = std::from_chars(p, tokenEnd, v);
        if (rv.ec == std::errc() && rv.ptr < tokenEnd && *rv.ptr == '/') {
            auto rt = std::from_chars(rv.ptr + 1, tokenEnd, vt);
            if (rt.ec != std::errc() || (rt.ptr != tokenEnd && *rt.ptr != '/')) vt = 0;
        }
        if (v < 0) v = vertexCount + v + 1;
        if (vt < 0) vt = uvCount + vt + 1;
        if (v >= 1 && v <= vertexCount) written.push_back(int(v - 1));
        if (vt != 0 && v >= 1 && v <= vertexCount) {
            if (vt < 1 || vt > uvCount) {
                bad = true;
            } else {
                any = true;
                if (vertexTex.size() < std::size_t(vertexCount)) vertexTex.resize(std::size_t(vertexCount), 0);
                if (vertexTex[std::size_t(v - 1)] == 0) vertexTex[std::size_t(v - 1)] = vt;
            }
        }
        p = SkipBlanks(tokenEnd, end);
    }
}

// The signed area of a corner ring projected on the plane most across the normal, with the normal's
// sign, so that the ring's own turning is positive.
struct Projected {
    int a = 0, b = 1;  // the two axes kept
    double sign = 1;
};

Projected ProjectionOf(const std::vector<qorb::Pnt3>& ring) {
    // Newell's normal of the ring.
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const qorb::Pnt3& p = ring[i];
        const qorb::Pnt3& q = ring[(i + 1) % ring.size()];
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    Projected r;
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    if (az >= ax && az >= ay) r.a = 0, r.b = 1, r.sign = nz >= 0 ? 1 : -1;
    else if (ax >= ay) r.a = 1, r.b = 2, r.sign = nx >= 0 ? 1 : -1;
    else r.a = 2, r.b = 0, r.sign = ny >= 0 ? 1 : -1;
    return r;
}

double Axis(const qorb::Pnt3& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

// Turn of the corner b between a and c in the projection: positive for a convex corner.
double Turn(const Projected& pr, const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c) {
    const double ux = Axis(b, pr.a) - Axis(a, pr.a), uy = Axis(b, pr.b) - Axis(a, pr.b);
    const double vx = Axis(c, pr.a) - Axis(b, pr.a), vy = Axis(c, pr.b) - Axis(b, pr.b);
    return pr.sign * (ux * vy - uy * vx);
}

bool InTriangle(const Projected& pr, const qorb::Pnt3& p, const qorb::Pnt3& a, const qorb::Pnt3& b,
                const qorb::Pnt3& c) {
    return Turn(pr, a, b, p) >= 0 && Turn(pr, b, c, p) >= 0 && Turn(pr, c, a, p) >= 0;
}

// Whether the ring as written is a polygon with holes joined by bridges: its corners taken once are
// the parser's corners, and every corner that comes again is an end of an edge the ring runs along
// both ways (the bridge from the outline to a hole and back).
bool IsBridgedRing(const std::vector<int>& written, const std::vector<int>& corners) {
    const std::size_t n = written.size();
    if (n <= corners.size()) return false;
    std::unordered_map<int, int> times;
    std::vector<int> first;
    std::vector<std::pair<int, int>> edges;
    for (std::size_t i = 0; i < n; ++i) {
        if (++times[written[i]] == 1) first.push_back(written[i]);
        // A corner written twice in a row is no bridge: the parser's corners stand.
        if (written[i] == written[(i + 1) % n]) return false;
        edges.emplace_back(written[i], written[(i + 1) % n]);
    }
    if (first != corners) return false;
    std::sort(edges.begin(), edges.end());
    auto both = [&](int a, int b) {
        return a != b && std::binary_search(edges.begin(), edges.end(), std::make_pair(a, b)) &&
               std::binary_search(edges.begin(), edges.end(), std::make_pair(b, a));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int v = written[i];
        if (times[v] == 1) continue;
        if (!both(written[(i + n - 1) % n], v) && !both(v, written[(i + 1) % n])) return false;
    }
    return true;
}

// Triangles that cover a polygon exactly: a convex one as the fan from its first corner (as the face
// parser gives it), a concave one by cutting ears. corners are 0-based vertex indices in ring order;
// a bridged ring (IsBridgedRing) passes the bridges' ends twice, and a corner of the same vertex is
// never in the way of an ear. A ring that has no ear left (it crosses itself) keeps the fan for what
// remains.
void Triangulate(const std::vector<int>& corners, const std::vector<qorb::Pnt3>& positions,
                 std::vector<qorb::IntVec3>& faces, bool bridged = false) {
    const std::size_t n = corners.size();
    std::vector<qorb::Pnt3> ring(n);
    for (std::size_t i = 0; i < n; ++i) ring[i] = positions[std::size_t(corners[i])];
    const Projected pr = ProjectionOf(ring);
    bool convex = !bridged;
    for (std::size_t i = 0; i < n && convex; ++i) convex = Turn(pr, ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]) >= 0;
    std::vector<std::size_t> left(n);
    for (std::size_t i = 0; i < n; ++i) left[i] = i;
    if (!convex) {
        std::size_t i = 1, misses = 0;  // left[i] is the corner tried as an ear's tip
        while (left.size() > 3) {
            const std::size_t m = left.size();
            const std::size_t ia = left[(i + m - 1) % m], ib = left[i], ic = left[(i + 1) % m];
            bool ear = Turn(pr, ring[ia], ring[ib], ring[ic]) > 0;
            for (std::size_t k = 0; ear && k < m; ++k) {
                const std::size_t j = left[k];
                if (corners[j] == corners[ia] || corners[j] == corners[ib] || corners[j] == corners[ic]) continue;
                // Only a reflex corner can lie inside an ear.
                if (Turn(pr, ring[left[(k + m - 1) % m]], ring[j], ring[left[(k + 1) % m]]) > 0) continue;
                ear = !InTriangle(pr, ring[j], ring[ia], ring[ib], ring[ic]);
            }
            if (ear) {
                faces.emplace_back(corners[ia], corners[ib], corners[ic]);
                left.erase(left.begin() + std::ptrdiff_t(i));
                if (i >= left.size()) i = 0;
                misses = 0;
            } else {
                i = (i + 1) % m;
                if (++misses > m) break;
            }
        }
    }
    for (std::size_t k = 1; k + 1 < left.size(); ++k) {
        const int a = corners[left[0]], b = corners[left[k]], c = corners[left[k + 1]];
        // What is left of a bridged ring may pass a vertex twice: never a triangle on one vertex twice.
        if (a != b && b != c && a != c) faces.emplace_back(a, b, c);
    }
}

// A regular file in one read of its size (a pipe or a device is refused, never waited on).
bool ReadWhole(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* f = platform::OpenRegularFile(path);
    if (!f) {
        error = (errno == ENOENT || errno == ENOTDIR ? "no such file: " : "cannot read ") + path;
        return false;
    }
    struct stat st {};
    bool ok = fstat(fileno(f), &st) == 0;
    if (ok) {
        bytes.resize(std::size_t(st.st_size));
        const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
        ok = got == bytes.size() && !std::ferror(f);
    }
    std::fclose(f);
    if (!ok) error = "cannot read " + path;
    return ok;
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
    const char* stop = text + size;
    const char* first = text;
    // A UTF-8 byte-order mark before the first line.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) first += 3;
    std::string joined;     // a statement continued over lines ending in "\", or one with a comment
    std::vector<int> corners, written;
    std::vector<long> vertexTex;  // per vertex: the texture coordinate its faces give (1-based), 0 none
    bool faceTex = false, badTex = false;
    for (const char* line = first; line < stop;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', std::size_t(stop - line)));
        const char* end = nl ? nl : stop;
        const char* next = nl ? nl + 1 : stop;
        const std::size_t statementLine = ++lineNo;
        auto trimmedEnd = [](const char* b, const char* e) {
            while (e > b && (e[-1] == '\r' || e[-1] == ' ' || e[-1] == '\t')) --e;
            return e;
        };
        const char* hash = static_cast<const char*>(std::memchr(line, '#', std::size_t(end - line)));
        const char* te = trimmedEnd(line, end);
        if (!hash && te > line && te[-1] == '\\') {
            // Continued: the lines are joined with a blank where each "\" was.
            joined.assign(line, te - 1);
            while (next < stop) {
                const char* l2 = next;
                const char* nl2 = static_cast<const char*>(std::memchr(l2, '\n', std::size_t(stop - l2)));
                const char* e2 = nl2 ? nl2 : stop;
                next = nl2 ? nl2 + 1 : stop;
                ++lineNo;
                const char* t2 = trimmedEnd(l2, e2);
                const bool more = t2 > l2 && t2[-1] == '\\';
                joined += ' ';
                joined.append(l2, more ? t2 - 1 : e2);
                if (!more) break;
            }
            hash = static_cast<const char*>(std::memchr(joined.data(), '#', joined.size()));
            if (hash) joined.resize(std::size_t(hash - joined.data()));
            line = joined.c_str();
            end = line + joined.size();
        } else if (hash) {
            // A comment ends the statement, after a face as anywhere.
            joined.assign(line, hash);
            line = joined.c_str();
            end = line + joined.size();
        }
        const char* p = SkipBlanks(line, end);
        const char* key = p;
        while (p < end && !IsBlank(*p)) ++p;
        const std::size_t keyLen = std::size_t(p - key);
        if (keyLen == 1 && *key == 'v') {
            double c[3];
            std::string_view bad;
            if (ReadNumbers(p, end, c, 3, &bad) < 3) {
                error = LineNumber(statementLine) +
                        (bad.empty() ? std::string() : "'" + std::string(bad.substr(0, 40)) + "' is not a number: ") +
                        "a vertex needs three coordinates";
                return false;
            }
            if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) {
                error = LineNumber(statementLine) + "a vertex coordinate is not a finite number";
                return false;
            }
            if (positions.size() >= std::size_t(INT32_MAX)) {
                error = LineNumber(statementLine) + "too many vertices";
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
            // The parser reads from the keyword to the line feed, or to the terminator of a statement
            // put together here (or of the text).
            const int n = GetFaceNumber(key, tris, int(positions.size()), &why);
            if (!why.empty()) {
                error = LineNumber(statementLine) + why;
                return false;
            }
            if (n == 0) {
                ++skipped;
            } else {
                // The parser's fan gives the corners (each once, in order); the polygon's own triangles
                // follow from them, or from the ring as written when that joins holes by bridges.
                corners.assign({tris[0].x - 1, tris[0].y - 1, tris[0].z - 1});
                for (int i = 1; i < n; ++i) corners.push_back(tris[i].z - 1);
                TakeFaceCorners(key, end, long(positions.size()), long(uvs.size()), written, vertexTex, faceTex, badTex);
                if (IsBridgedRing(written, corners)) Triangulate(written, positions, faces, true);
                else if (n == 1) faces.emplace_back(corners[0], corners[1], corners[2]);
                else Triangulate(corners, positions, faces);
            }
        }
        // Every other line (normals, groups, materials, comments, lines, points) carries nothing the
        // mesh keeps.
        line = next;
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
    // The faces' own texture indices hold; without any, one coordinate per vertex pairs by number. A
    // face naming a coordinate that is not there costs the texture, never the mesh.
    const bool paired = !uvs.empty() && uvs.size() == positions.size();
    const bool withUV = !badTex && (faceTex || paired);
    vertexTex.resize(positions.size(), 0);
    for (int i = 0; i < int(positions.size()); ++i) {
        qorb::ZVert& v = out.GetV(i);
        v.Co3d() = positions[std::size_t(i)];
        if (!withUV) continue;
        const long vt = vertexTex[std::size_t(i)];
        if (vt > 0) v.UV() = uvs[std::size_t(vt - 1)];
        else if (paired) v.UV() = uvs[std::size_t(i)];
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
