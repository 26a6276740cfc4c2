// Picking through OpenGL's selection buffer.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <vector>

#include "render/GLView.h"

void CGLView::BeginPicking(const CPoint& point, double size) {
    m_gl.BeginScene();
    SetProjection();
    glSelectBuffer(kSelectBufferSize, m_SelectBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(kDefaultPickName);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    SetProjection(point.x, point.y, PickRegionSize(size));
    SetModelView();
    glMultMatrixd(m_Node.GetGlobalMatrix().m);
}

int CGLView::EndPass() {
    glFlush();
    glPopName();
    const int hits = glRenderMode(GL_RENDER);
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GLenum(mode));
    m_gl.EndScene();
    return hits;
}

namespace {

// The records of a pass: names count, nearest and farthest depth, then the names. A record that
// claims more names than the buffer holds ends the walk.
template <class F>
void ForEachRecord(const std::uint32_t* buf, int hits, F f) {
    size_t at = 0;
    for (int h = 0; h < hits; ++h) {
        if (at + 3 > size_t(CGLView::kSelectBufferSize)) return;
        const std::uint32_t n = buf[at];
        if (at + 3 + n > size_t(CGLView::kSelectBufferSize)) return;
        f(n, buf[at + 1], buf + at + 3);
        at += 3 + n;
    }
}

} // namespace

int CGLView::EndPicking() {
    const int hits = EndPass();
    if (hits <= 0) return -1;
    std::uint32_t best = 0xFFFFFFFFu;
    int result = -1;
    int records = 0;
    bool allSame = true;
    std::uint32_t first = 0;
    ForEachRecord(m_SelectBuffer, hits, [&](std::uint32_t n, std::uint32_t z1, const std::uint32_t* names) {
        if (records == 0) first = z1;
        else if (z1 != first) allSame = false;
        ++records;
        if (n > 0 && z1 < best) {
            best = z1;
            result = int(names[0]);
        }
    });
    if (records >= 2 && allSame) return -2;
    return result;
}

int CGLView::EndPicking_Plane() {
    const int hits = EndPass();
    if (hits <= 0) return -1;
    std::uint32_t best = 0xFFFFFFFFu;
    int result = -1;
    ForEachRecord(m_SelectBuffer, hits, [&](std::uint32_t n, std::uint32_t z1, const std::uint32_t* names) {
        if (n > 0 && z1 < best) {
            best = z1;
            result = int(names[0]);
        }
    });
    return result;
}

bool CGLView::EndPicking(qorb::cvector<int>& names) {
    names.clear();
    const int hits = EndPass();
    if (hits <= 0) return false;
    ForEachRecord(m_SelectBuffer, hits, [&](std::uint32_t n, std::uint32_t, const std::uint32_t* ns) {
        for (std::uint32_t k = 0; k < n; ++k) names.push_back(int(ns[k]));
    });
    return !names.empty();
}

bool CGLView::EndPickingOnView(qorb::cvector<int>& names, bool& allSameDepth) {
    names.clear();
    const int hits = EndPass();
    if (hits <= 0) return false;
    qorb::cvector<std::uint32_t> depths;
    ForEachRecord(m_SelectBuffer, hits, [&](std::uint32_t n, std::uint32_t z1, const std::uint32_t* ns) {
        for (std::uint32_t k = 0; k < n; ++k) {
            names.push_back(int(ns[k]));
            depths.push_back(z1);
        }
    });
    if (names.empty()) return false;
    SortPickNamesByDepth(names, depths);
    allSameDepth = names.size() >= 2 && depths[0] == depths[int(depths.size()) - 1];
    return true;
}

void CGLView::EndPicking(int& nearest, int& farthest) {
    nearest = farthest = -1;
    const int hits = EndPass();
    if (hits <= 0) return;
    std::uint32_t best = 0xFFFFFFFFu, worst = 0;
    bool first = true;
    ForEachRecord(m_SelectBuffer, hits, [&](std::uint32_t n, std::uint32_t z1, const std::uint32_t* names) {
        if (n == 0) return;
        if (z1 < best) {
            best = z1;
            nearest = int(names[0]);
        }
        if (first || z1 > worst) {
            worst = z1;
            farthest = int(names[0]);
            first = false;
        }
    });
}

// The exchange sort brings, for each position in turn, the first of the nearest remaining entries
// there, dropping each entry it passes over at the place of the next nearer one. Entries of one
// depth therefore only move while nearer entries remain: an entry of depth v with c nearer entries
// before it joins the queue of its depth after the c-th of them is taken, and each nearer entry taken
// while the queue is not empty sends the queue's front to its back. The order of each depth follows
// from those counts alone.
void SortPickNamesByDepth(qorb::cvector<int>& names, qorb::cvector<std::uint32_t>& depths) {
    const int n = int(names.size());
    if (n < 2) return;
    std::vector<std::uint32_t> values(depths.begin(), depths.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const int m = int(values.size());
    std::vector<int> rank(static_cast<size_t>(n)), nearerBefore(static_cast<size_t>(n));
    std::vector<int> fenwick(static_cast<size_t>(m) + 1, 0);
    for (int i = 0; i < n; ++i) {
        rank[size_t(i)] = int(std::lower_bound(values.begin(), values.end(), depths[i]) - values.begin());
        int c = 0;
        for (int k = rank[size_t(i)]; k > 0; k -= k & -k) c += fenwick[size_t(k)];
        nearerBefore[size_t(i)] = c;
        for (int k = rank[size_t(i)] + 1; k <= m; k += k & -k) ++fenwick[size_t(k)];
    }
    std::vector<std::vector<int>> byRank(static_cast<size_t>(m));
    for (int i = 0; i < n; ++i) byRank[size_t(rank[size_t(i)])].push_back(i);

    std::vector<int> order;
    order.reserve(size_t(n));
    int nearer = 0;  // entries of smaller depth than the current one
    std::deque<int> queue;
    auto turn = [&](int times) {
        if (queue.size() < 2 || times <= 0) return;
        const int s = int(queue.size());
        int r = times % s;
        if (r <= s - r) {
            for (; r > 0; --r) {
                queue.push_back(queue.front());
                queue.pop_front();
            }
        } else {
            for (r = s - r; r > 0; --r) {
                queue.push_front(queue.back());
                queue.pop_back();
            }
        }
    };
    for (int r = 0; r < m; ++r) {
        const std::vector<int>& group = byRank[size_t(r)];
        queue.clear();
        int taken = 0;  // nearer entries taken so far
        for (size_t a = 0; a < group.size();) {
            const int c = nearerBefore[size_t(group[a])];
            turn(c - taken);
            taken = c;
            for (; a < group.size() && nearerBefore[size_t(group[a])] == c; ++a) queue.push_back(group[a]);
        }
        turn(nearer - taken);
        order.insert(order.end(), queue.begin(), queue.end());
        nearer += int(group.size());
    }
    qorb::cvector<int> sortedNames;
    qorb::cvector<std::uint32_t> sortedDepths;
    sortedNames.reserve(n);
    sortedDepths.reserve(n);
    for (int i : order) {
        sortedNames.push_back(names[i]);
        sortedDepths.push_back(depths[i]);
    }
    names = sortedNames;
    depths = sortedDepths;
}
