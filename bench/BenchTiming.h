#pragma once
// The clocks and the summary the benchmarks time their runs with.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchtime {

// The thread's CPU time in seconds: the machine's other work does not count, so the ratios of
// one run stay comparable.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Wall milliseconds since t0.
inline double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The median of the timed runs; 0 when there were none.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace benchtime
