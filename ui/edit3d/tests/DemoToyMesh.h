#pragma once
// A CGAL demo mesh read through the program's OBJ importer, with the CGAL mesh of the same triangles
// beside it for the oracle.
#include <filesystem>
#include <string>

#include "core/piece/CToyMesh.h"
#include "testsupport/CgalDemoObj.h"
#include "ui/doc/CDataIO.h"

// False when the demo data is missing or the importer refuses the file; loopSteps subdivisions first.
inline bool ReadCgalDemoToyMesh(const std::filesystem::path& dir, const std::string& name, double diagonal,
                                corvane::testing::DemoMesh& sm, qorb::CToyMesh& mesh, int loopSteps = 0) {
    std::filesystem::path obj;
    return corvane::testing::MakeCgalDemoObj(dir, name, loopSteps, diagonal, sm, obj) &&
           CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh);
}
