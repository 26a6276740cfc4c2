#include "ui/doc/PltPlot.h"

#include "core/pattern/CPattern.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "ui/doc/HpglWriter.h"

#include <cmath>

std::vector<PlotStroke> PlotStrokesOf(const std::vector<const qorb::CPattern*>& patterns, bool inRow,
                                      double unitsPerMm) {
    const double k = unitsPerMm > 0 ? 1.0 / unitsPerMm : 1.0;
    std::vector<PlotStroke> all;
    double nextX = 0;
    bool first = true;
    for (const qorb::CPattern* p : patterns) {
        if (!p) continue;
        std::vector<PlotStroke> s = PatternStrokes(*p);
        if (k != 1.0)
            for (PlotStroke& st : s)
                for (PlotPoint& q : st.pts) q.x *= k, q.y *= k;
        double box[4];
        if (!StrokesBox(s, box)) continue;
        if (inRow) {
            // Each piece starts 10 mm right of the last one, bottoms level.
            const double dx = (first ? 0 : nextX + 10.0) - box[0], dy = -box[1];
            for (PlotStroke& st : s)
                for (PlotPoint& q : st.pts) q.x += dx, q.y += dy;
            nextX = box[2] + dx;
            first = false;
        }
        all.insert(all.end(), std::make_move_iterator(s.begin()), std::make_move_iterator(s.end()));
    }
    return all;
}

std::string QuarnetDir() {
    const std::string state = platform::StateDir();
    if (state.empty()) return {};
    const std::string dir = platform::PathJoin(state, "Quarnet");
    return platform::MakeDirs(dir) ? dir : std::string();
}

bool PlotToProgram(const std::vector<PlotStroke>& strokes, PlotRun* run) {
    PlotRun local;
    PlotRun& r = run ? *run : local;
    r = PlotRun{};
    const std::string dir = QuarnetDir();
    if (dir.empty()) {
        platform::MessageBox(platform::Tr("无法创建绘图文件夹。"), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    r.file = platform::PathJoin(dir, "tmp.plt");
    if (!WriteHpglFile(strokes, r.file)) {
        platform::MessageBox(platform::TrArgs("无法写入绘图文件：%1", r.file), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    r.written = true;

    const std::string program = platform::RegistryGet(kQuarnetKey, "Program").value_or("");
    if (program.empty()) {
        platform::MessageBox(platform::TrArgs("绘图文件已保存到：%1", r.file), nullptr, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    if (program.front() != '/') {
        platform::MessageBox(platform::TrArgs("绘图程序必须是完整路径：%1", program), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    platform::RegistrySet(kQuarnetKey, "Path", dir);
    platform::ProcessOptions options;
    options.workDir = dir;
    const platform::ProcessResult started = platform::StartProcess(program, {"tmp.plt"}, options);
    r.started = started.started;
    r.pid = started.pid;
    if (!started.started)
        platform::MessageBox(platform::TrArgs("无法启动绘图程序：%1\n绘图文件：%2", program, r.file), nullptr,
                             MB_OK | MB_ICONEXCLAMATION);
    return true;
}
