#pragma once
// The first position of each id in a list that carries ids (the lines of a network, the line ids of
// a spline), found in constant time instead of by a walk over the list. The index is rebuilt at the
// first look-up after the owner marks a change (Touch), after the list moved or shrank, and when an
// answer's entry no longer carries the id; a list that only grew at its end (its first and last
// indexed entries as they were) gets the new entries added, so adding lines one by one between
// look-ups stays cheap. Builds with assertions check every answer against a walk, so a writer that
// changes ids in place without Touch shows up there.
#include <cassert>
#include <unordered_map>

namespace qorb {

class CIdPositions {
public:
    CIdPositions() = default;
    // A copy serves another list: it starts without an index.
    CIdPositions(const CIdPositions&) {}
    CIdPositions(CIdPositions&&) noexcept {}
    CIdPositions& operator=(const CIdPositions&) {
        Touch();
        return *this;
    }
    CIdPositions& operator=(CIdPositions&&) noexcept {
        Touch();
        return *this;
    }

    void Touch() { m_built = false; }

    // The first position of id among the n entries at list (idAt(i) reads entry i's id); -1 none.
    template <class IdAt>
    int Find(int id, const void* list, unsigned n, IdAt idAt) const {
        if (m_built && n > m_size && m_size > 0 && idAt(0) == m_firstId && idAt(m_size - 1) == m_lastId)
            Extend(list, n, idAt);
        else if (!m_built || list != m_list || n != m_size)
            Build(list, n, idAt);
        int i = Lookup(id);
        if (i >= 0 && (unsigned(i) >= n || idAt(unsigned(i)) != id)) {
            Build(list, n, idAt);
            i = Lookup(id);
        }
        assert(i == Walk(id, n, idAt));
        return i;
    }

private:
    template <class IdAt>
    void Build(const void* list, unsigned n, IdAt idAt) const {
        m_pos.clear();
        m_size = 0;
        Extend(list, n, idAt);
    }
    template <class IdAt>
    void Extend(const void* list, unsigned n, IdAt idAt) const {
        m_pos.reserve(n);
        for (unsigned i = m_size; i < n; ++i) m_pos.emplace(idAt(i), int(i));  // keeps the first of equal ids
        m_list = list;
        m_size = n;
        m_built = true;
        if (n > 0) m_firstId = idAt(0), m_lastId = idAt(n - 1);
    }
    int Lookup(int id) const {
        const auto it = m_pos.find(id);
        return it == m_pos.end() ? -1 : it->second;
    }
    template <class IdAt>
    static int Walk(int id, unsigned n, IdAt idAt) {
        for (unsigned i = 0; i < n; ++i)
            if (idAt(i) == id) return int(i);
        return -1;
    }

    mutable std::unordered_map<int, int> m_pos;
    mutable const void* m_list = nullptr;
    mutable unsigned m_size = 0;
    mutable int m_firstId = 0, m_lastId = 0;  // the ids of the first and last entries indexed
    mutable bool m_built = false;
};

}  // namespace qorb
