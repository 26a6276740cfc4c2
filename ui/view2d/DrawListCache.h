#pragma once
// OpenGL display lists kept per owner and slot, each compiled again only when the caller's key of what
// it draws changes: a frame where nothing changed calls the lists instead of sending every vertex.
// The OpenGL context must be current, the same one each time.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class CDrawListCache {
public:
    CDrawListCache() = default;
    CDrawListCache(const CDrawListCache&) = delete;
    CDrawListCache& operator=(const CDrawListCache&) = delete;

    // Calls the list of (owner, slot) when it was compiled with key, else compiles draw into it
    // (drawing it too). Without lists (disabled) draw runs directly.
    void Draw(const void* owner, int slot, std::uint64_t key, const std::function<void()>& draw);
    // Frees the lists of every owner not in keep; the context must be current.
    void KeepOnly(const std::vector<const void*>& keep);
    // Frees them all; the context must be current.
    void Release();
    // Off: every draw sends its vertices (the measure of what the lists save).
    void SetEnabled(bool on) { m_bEnabled = on; }
    int CompileCount() const { return m_nCompiles; }
    int Size() const { return int(m_Lists.size()); }

private:
    struct Entry {
        unsigned list = 0;
        std::uint64_t key = 0;
    };
    std::map<std::pair<const void*, int>, Entry> m_Lists;
    bool m_bEnabled = true;
    int m_nCompiles = 0;
};
