#pragma once
// What an outside reader (ezdxf: strict readfile, then audit) finds in a DXF file we wrote, as plain
// records for the tests to compare with the pieces. Needs python3-ezdxf.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::testing {

struct DxfEntity {
    std::string type;   // POLYLINE, LINE, POINT, TEXT, INSERT, OTHER
    std::string layer;  // the block's name for INSERT
    bool closed = false;
    int points = 0;
    double area = 0, length = 0;
    std::array<double, 4> v{};  // POLYLINE: its box; LINE: x0 y0 x1 y1; POINT, TEXT, INSERT: x y
    double height = 0, angle = 0;
    std::string text;  // UTF-8
    std::vector<std::array<double, 2>> pts;  // POLYLINE: its vertices
};

// The distance from (x, y) to the closed polyline's outline.
inline double DistanceToRing(const DxfEntity& ring, double x, double y) {
    double best = 1e300;
    const std::size_t n = ring.pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = ring.pts[i];
        const auto& b = ring.pts[(i + 1) % n];
        const double dx = b[0] - a[0], dy = b[1] - a[1], ll = dx * dx + dy * dy;
        double t = ll > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / ll : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double ex = a[0] + t * dx - x, ey = a[1] + t * dy - y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

struct DxfProbe {
    bool read = false;  // ezdxf read the file without raising
    int auditErrors = -1;
    int recoverErrors = -1;  // what ezdxf's recover reader found
    std::string codepage, encoding;
    std::map<std::string, std::vector<DxfEntity>> blocks;
    std::vector<DxfEntity> model;
    std::string log;

    std::vector<DxfEntity> Of(const std::vector<DxfEntity>& list, const std::string& type,
                              const std::string& layer) const {
        std::vector<DxfEntity> r;
        for (const DxfEntity& e : list)
            if (e.type == type && e.layer == layer) r.push_back(e);
        return r;
    }
};

inline bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0; }

inline std::string FromHex(const std::string& h) {
    std::string r;
    if (h == "-") return r;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) r += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return r;
}

inline DxfProbe ProbeDxf(const std::string& path) {
    DxfProbe p;
    const std::string cmd = std::string("/usr/bin/python3 ") + CORVANE_SOURCE_DIR + "/testsupport/dxf_probe.py '" +
                            path + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return p;
    char buf[4096];
    while (fgets(buf, sizeof buf, f)) p.log += buf;
    const int rc = pclose(f);
    p.read = rc == 0;
    std::istringstream in(p.log);
    std::string line;
    std::vector<DxfEntity>* into = nullptr;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string k;
        ls >> k;
        if (k == "AUDIT") ls >> p.auditErrors;
        else if (k == "RECOVER") ls >> p.recoverErrors;
        else if (k == "CODEPAGE") ls >> p.codepage;
        else if (k == "ENCODING") ls >> p.encoding;
        else if (k == "BLOCK") { std::string n; ls >> n; into = &p.blocks[n]; }
        else if (k == "MODEL") into = &p.model;
        else if (k == "ENDBLOCK" || k == "ENDMODEL") into = nullptr;
        else if (into) {
            DxfEntity e;
            e.type = k;
            ls >> e.layer;
            if (k == "POLYLINE") {
                int c = 0;
                ls >> c >> e.points >> e.area >> e.length >> e.v[0] >> e.v[1] >> e.v[2] >> e.v[3];
                e.closed = c != 0;
                for (std::array<double, 2> q; ls >> q[0] >> q[1];) e.pts.push_back(q);
            } else if (k == "LINE") {
                ls >> e.v[0] >> e.v[1] >> e.v[2] >> e.v[3];
            } else if (k == "POINT" || k == "INSERT") {
                ls >> e.v[0] >> e.v[1];
            } else if (k == "TEXT") {
                std::string hex;
                ls >> e.v[0] >> e.v[1] >> e.height >> e.angle >> hex;
                e.text = FromHex(hex);
            }
            into->push_back(e);
        }
    }
    return p;
}

}  // namespace corvane::testing
