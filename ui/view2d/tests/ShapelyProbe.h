#pragma once
// GEOS through python3-shapely as the oracle of the 2D snaps: for each query point, the distance
// along a polyline of its nearest point (project) and that point (interpolate).
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/PythonRun.h"

namespace view2dtest {

using corvane::testing::HavePythonModule;
using corvane::testing::RunPythonScript;

inline bool HaveShapely() { return HavePythonModule("shapely.geometry"); }

struct Projection {
    double along = 0, x = 0, y = 0;
};

// line: the polyline's vertices; queries: the points. Empty on failure.
inline std::vector<Projection> ShapelyProject(const std::vector<std::pair<double, double>>& line,
                                              const std::vector<std::pair<double, double>>& queries,
                                              const std::string& dir) {
    const std::string script = dir + "/shapely_project.py";
    {
        std::ofstream f(script);
        f.precision(17);
        f << "from shapely.geometry import LineString, Point\nline = LineString([";
        for (const auto& p : line) f << "(" << p.first << "," << p.second << "),";
        f << "])\nfor q in [";
        for (const auto& p : queries) f << "(" << p.first << "," << p.second << "),";
        f << "]:\n    d = line.project(Point(q))\n    p = line.interpolate(d)\n"
             "    print(repr(d), repr(p.x), repr(p.y))\n";
    }
    std::vector<Projection> out;
    for (const std::string& line : RunPythonScript(script)) {
        std::istringstream s(line);
        Projection r;
        if (s >> r.along >> r.x >> r.y) out.push_back(r);
    }
    return out;
}

// For each query point, the first of the outlines that GEOS says contains it (the union of the areas
// its segments enclose), else -1; and the point's distance to the nearest segment of any outline.
struct Containment {
    int outline = -1;
    double distance = 0;
};
inline std::vector<Containment> ShapelyContaining(const std::vector<std::vector<std::pair<std::pair<double, double>,
                                                                                      std::pair<double, double>>>>& outlines,
                                                  const std::vector<std::pair<double, double>>& queries,
                                                  const std::string& dir) {
    const std::string script = dir + "/shapely_contains.py";
    {
        std::ofstream f(script);
        f.precision(17);
        f << "from shapely.geometry import MultiLineString, Point\n"
             "from shapely.ops import polygonize, unary_union\noutlines = [";
        for (const auto& o : outlines) {
            f << "[";
            for (const auto& s : o)
                f << "((" << s.first.first << "," << s.first.second << "),(" << s.second.first << ","
                  << s.second.second << ")),";
            f << "],";
        }
        f << "]\nnets = [unary_union(MultiLineString(o)) for o in outlines]\n"
             "areas = [unary_union(list(polygonize(n))) for n in nets]\n"
             "for q in [";
        for (const auto& p : queries) f << "(" << p.first << "," << p.second << "),";
        f << "]:\n    p = Point(q)\n    k = next((i for i, a in enumerate(areas) if a.contains(p)), -1)\n"
             "    d = min((n.distance(p) for n in nets if not n.is_empty), default=1e300)\n"
             "    print(k, repr(d))\n";
    }
    std::vector<Containment> out;
    for (const std::string& line : RunPythonScript(script)) {
        std::istringstream s(line);
        Containment r;
        if (s >> r.outline >> r.distance) out.push_back(r);
    }
    return out;
}

} // namespace view2dtest
