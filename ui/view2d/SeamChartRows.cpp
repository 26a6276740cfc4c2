#include "ui/view2d/SeamChartRows.h"

#include <cmath>
#include <limits>

#include "qorb/Spline.h"

SeamChartBox SeamChartBoxOf(const qorb::cvector<qorb::CSpline>& splines) {
    constexpr double kFar = 1000000.0;
    SeamChartBox b;
    bool any = false;
    for (const qorb::CSpline& s : splines) {
        for (int i = 0; i < s.GetCtrlPtCount(); ++i) {
            const qorb::Pnt3& p = s.GetCtrlPt(i);
            if (!(p.x >= -kFar && p.x <= kFar && p.y >= -kFar && p.y <= kFar)) continue;
            if (!any) {
                b = {p.x, p.y, p.x, p.y};
                any = true;
            }
            b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
            b.bottom = std::min(b.bottom, p.y), b.top = std::max(b.top, p.y);
        }
    }
    return b;
}

std::vector<qorb::Pnt3> SeamChartMoves(const std::vector<SeamChartBox>& boxes) {
    constexpr float kGap = 8.0f;
    std::vector<qorb::Pnt3> moves;
    if (boxes.empty()) return moves;
    float sumW = 0, sumH = 0;
    for (const SeamChartBox& b : boxes) {
        sumW += float(b.right - b.left);
        sumH += float(b.top - b.bottom);
    }
    const float meanH = sumH / float(boxes.size());
    float limit = std::numeric_limits<float>::infinity();
    if (meanH > 0) {
        const int rows = int(std::sqrt(0.75f * sumW / meanH)) + 1;
        limit = sumW / float(rows);
    }
    float x = 0, y = 0, rowBottom = 0;
    bool rowStart = true;
    for (const SeamChartBox& b : boxes) {
        const float w = float(b.right - b.left), h = float(b.top - b.bottom);
        const float left = x, top = y, right = x + w, bottom = y - h;
        rowBottom = rowStart ? bottom : std::min(rowBottom, bottom);
        rowStart = false;
        moves.emplace_back(double(left) - b.left, double(top) - b.top, 0.0);
        if (right > limit) {
            x = 0;
            y = rowBottom - kGap;
            rowStart = true;
        } else {
            x = right + kGap;
        }
    }
    return moves;
}
