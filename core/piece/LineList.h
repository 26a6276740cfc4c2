#pragma once
// A piece's 2D lines with a change stamp. Every access that could write them (a non-const element,
// iterator, end, the array itself, any resize, erase or assignment) moves the stamp; reads through a
// const list leave it. Caches built on the lines (the 2D pick grids) compare stamps instead of reading
// every segment. A copy gets a stamp of its own, never one another list has had.
#include <cstdint>
#include <utility>

#include "core/piece/LineRecords.h"
#include "qorb/cvector.h"

namespace qorb {

class CLineList {
public:
    using Array = cvector<CLineArray2D>;
    using value_type = CLineArray2D;
    using iterator = Array::iterator;
    using const_iterator = Array::const_iterator;
    using size_type = Array::size_type;

    struct Stamp {
        std::uint64_t base = 0, writes = 0;
        bool operator==(const Stamp&) const = default;
    };

    CLineList() = default;
    CLineList(const CLineList& o) : m_a(o.m_a) {}
    CLineList(CLineList&& o) noexcept : m_a(std::move(o.m_a)) { o.Renew(); }
    CLineList(const Array& a) : m_a(a) {}  // NOLINT: lines are built as arrays and handed over
    CLineList(Array&& a) noexcept : m_a(std::move(a)) {}
    CLineList& operator=(const CLineList& o) { return Assign(o.m_a); }
    CLineList& operator=(CLineList&& o) noexcept {
        m_a = std::move(o.m_a);
        o.Renew();
        Renew();
        return *this;
    }
    CLineList& operator=(const Array& a) { return Assign(a); }
    CLineList& operator=(Array&& a) noexcept {
        m_a = std::move(a);
        Renew();
        return *this;
    }

    // The array itself; the writable form counts as a write.
    Array& Write() { return Touch(), m_a; }
    const Array& Read() const { return m_a; }
    operator Array&() { return Write(); }  // NOLINT: the lines pass where an array is taken
    operator const Array&() const { return m_a; }  // NOLINT

    Stamp GetStamp() const { return {m_base, m_writes}; }

    size_type size() const { return m_a.size(); }
    size_type capacity() const { return m_a.capacity(); }
    bool empty() const { return m_a.empty(); }
    const_iterator begin() const { return m_a.begin(); }
    const_iterator end() const { return m_a.end(); }
    iterator begin() { return Write().begin(); }
    iterator end() { return Write().end(); }
    const CLineArray2D& front() const { return m_a.front(); }
    const CLineArray2D& back() const { return m_a.back(); }
    CLineArray2D& front() { return Write().front(); }
    CLineArray2D& back() { return Write().back(); }
    const CLineArray2D& operator[](int i) const { return m_a[i]; }
    CLineArray2D& operator[](int i) { return Write()[i]; }
    const CLineArray2D& at(size_type i) const { return m_a.at(i); }
    CLineArray2D& at(size_type i) { return Write().at(i); }

    void reserve(size_type n) { Write().reserve(n); }
    void resize(size_type n) { Write().resize(n); }
    void resize(size_type n, const CLineArray2D& v) { Write().resize(n, v); }
    void push_back(const CLineArray2D& v) { Write().push_back(v); }
    void pop_back() { Write().pop_back(); }
    iterator insert(iterator pos, const CLineArray2D& v) { return Write().insert(pos, v); }
    iterator insert(iterator pos, const CLineArray2D* first, const CLineArray2D* last) {
        return Write().insert(pos, first, last);
    }
    iterator erase(iterator pos) { return Write().erase(pos); }
    iterator erase(iterator first, iterator last) { return Write().erase(first, last); }
    void clear() { Write().clear(); }
    void resetsize() { Write().resetsize(); }

private:
    static std::uint64_t NextBase();
    void Touch() { ++m_writes; }
    void Renew() {
        m_base = NextBase();
        m_writes = 0;
    }
    CLineList& Assign(const Array& a) {
        if (&a != &m_a) m_a = a;
        Renew();
        return *this;
    }

    Array m_a;
    std::uint64_t m_base = NextBase();
    std::uint64_t m_writes = 0;
};

} // namespace qorb
