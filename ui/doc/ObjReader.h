#pragma once
// Wavefront OBJ text into a triangle mesh. What real exporters write is taken: "v x y z [w]",
// "vt u v [w]", "vn", groups and objects ("g", "o"), "s", "usemtl", "mtllib", "l", "p", comments (after
// a statement too), lines continued with "\", a UTF-8 byte-order mark, CR LF line ends and polygons of
// any corner count: a convex one as the fan from its first corner, a concave one cut into ears, so that
// the triangles cover the polygon exactly; a polygon whose holes are joined to its outline by bridges
// (the ring runs along each bridge both ways, passing its ends twice) is covered so too, its holes left
// open. Any other repeated corner is taken once, at its first place. A vertex takes the texture coordinate its faces name (the
// first face's where they differ); faces without texture indices pair coordinates and vertices by number
// when there is one per vertex. Negative indices count back from the last vertex read.
//
// Refused, with the reason in error (the line, and the token that is no number) and the mesh left as it
// was: a vertex of fewer than three numbers or a non-finite one, an index 0, an index outside the vertices read so far, an index token of more
// than 11 characters, a file without a triangle.
#include <cstddef>
#include <string>

namespace qorb {
class CToyMesh;
}

namespace lumvane {

struct ObjReadStats {
    int vertices = 0;
    int triangles = 0;
    int skippedFaces = 0;  // face lines of fewer than three distinct corners
    bool texCoords = false;
};

// text need not end with a line break; it must stay readable one byte past size (a std::string's
// terminator), where the face-line parser stops.
bool ReadObjText(const char* text, std::size_t size, qorb::CToyMesh& mesh, std::string& error,
                 ObjReadStats* stats = nullptr);

// The file at path (UTF-8, either separator) read whole, then as above. A missing or unreadable file
// is refused like a bad one.
bool ReadObjFile(const std::string& path, qorb::CToyMesh& mesh, std::string& error, ObjReadStats* stats = nullptr);

}  // namespace lumvane
