#pragma once
// matplotlib's TrapezoidMapTriFinder as the oracle of a face pick: for each query point, the triangle
// of a triangulation that holds it (-1 outside), and its distance to the nearest triangle edge.
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/PythonRun.h"

namespace view2dtest {

using corvane::testing::HavePythonModule;
using corvane::testing::RunPythonScript;

struct TriFound {
    int triangle = -1;
    double edgeDistance = 0;
};

inline std::vector<TriFound> MatplotlibTriFind(const std::vector<std::pair<double, double>>& points,
                                               const std::vector<std::array<int, 3>>& triangles,
                                               const std::vector<std::pair<double, double>>& queries,
                                               const std::string& dir) {
    const std::string script = dir + "/trifinder.py";
    {
        std::ofstream f(script);
        f.precision(17);
        f << "import numpy as np\nfrom matplotlib.tri import Triangulation, TrapezoidMapTriFinder\nxy = np.array([";
        for (const auto& p : points) f << "(" << p.first << "," << p.second << "),";
        f << "])\ntris = np.array([";
        for (const auto& t : triangles) f << "(" << t[0] << "," << t[1] << "," << t[2] << "),";
        f << "])\nq = np.array([";
        for (const auto& p : queries) f << "(" << p.first << "," << p.second << "),";
        f << "])\n"
             "found = TrapezoidMapTriFinder(Triangulation(xy[:, 0], xy[:, 1], tris))(q[:, 0], q[:, 1])\n"
             "a = np.concatenate([xy[tris[:, k]] for k in range(3)])\n"
             "b = np.concatenate([xy[tris[:, (k + 1) % 3]] for k in range(3)])\n"
             "ab = b - a\nll = np.maximum((ab * ab).sum(1), 1e-300)\n"
             "for (x, y), t in zip(q, found):\n"
             "    p = np.array([x, y])\n"
             "    s = np.clip(((p - a) * ab).sum(1) / ll, 0, 1)\n"
             "    d = np.sqrt((((a + ab * s[:, None]) - p) ** 2).sum(1)).min()\n"
             "    print(int(t), repr(float(d)))\n";
    }
    std::vector<TriFound> out;
    for (const std::string& line : RunPythonScript(script)) {
        std::istringstream s(line);
        TriFound r;
        if (s >> r.triangle >> r.edgeDistance) out.push_back(r);
    }
    return out;
}

} // namespace view2dtest
