#include "ui/view2d/DrawListCache.h"

#include <GL/gl.h>

#include <algorithm>

void CDrawListCache::Draw(const void* owner, int slot, std::uint64_t key, const std::function<void()>& draw) {
    if (!m_bEnabled) {
        draw();
        return;
    }
    Entry& e = m_Lists[{owner, slot}];
    if (e.list != 0 && e.key == key) {
        glCallList(e.list);
        return;
    }
    if (e.list == 0) e.list = glGenLists(1);
    if (e.list == 0) {  // no list to be had: draw directly
        draw();
        return;
    }
    e.key = key;
    ++m_nCompiles;
    glNewList(e.list, GL_COMPILE_AND_EXECUTE);
    draw();
    glEndList();
}

void CDrawListCache::KeepOnly(const std::vector<const void*>& keep) {
    for (auto it = m_Lists.begin(); it != m_Lists.end();) {
        if (std::find(keep.begin(), keep.end(), it->first.first) == keep.end()) {
            if (it->second.list) glDeleteLists(it->second.list, 1);
            it = m_Lists.erase(it);
        } else {
            ++it;
        }
    }
}

void CDrawListCache::Release() {
    for (auto& [k, e] : m_Lists)
        if (e.list) glDeleteLists(e.list, 1);
    m_Lists.clear();
}
