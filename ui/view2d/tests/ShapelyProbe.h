#pragma once
// GEOS through python3-shapely as the oracle of the 2D snaps: for each query point, the distance
// along a polyline of its nearest point (project) and that point (interpolate).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace view2dtest {

inline bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely.geometry' 2>/dev/null") == 0; }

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
    FILE* p = popen(("/usr/bin/python3 '" + script + "' 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) {
        std::istringstream s(buf);
        Projection r;
        if (s >> r.along >> r.x >> r.y) out.push_back(r);
    }
    if (pclose(p) != 0) out.clear();
    return out;
}

// Runs a python script (shapely's LineString and Point imported) in dir; every number it prints, in
// order. Empty on failure.
inline std::vector<double> ShapelyNumbers(const std::string& body, const std::string& dir) {
    const std::string script = dir + "/shapely_numbers.py";
    {
        std::ofstream f(script);
        f << "from shapely.geometry import LineString, Point\n" << body;
    }
    std::vector<double> out;
    FILE* p = popen(("/usr/bin/python3 '" + script + "' 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) {
        std::istringstream s(buf);
        double v;
        while (s >> v) out.push_back(v);
    }
    if (pclose(p) != 0) out.clear();
    return out;
}

} // namespace view2dtest
