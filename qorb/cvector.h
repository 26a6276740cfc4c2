#pragma once
// The growable array every list of the data model is made of.
//
// Unlike std::vector, the storage is one array of fully constructed elements of exactly `capacity`
// slots: growth allocates exactly the requested count (push_back doubles, starting at 2), and
// shrinking, erasing or popping never destroys a single element. A slot beyond the size keeps the
// value it last held, so growing within the capacity shows the old values again. Callers and stored
// data rely on these rules; keep them.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

namespace qorb {

template <class T>
class cvector {
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef unsigned int size_type;

    cvector() = default;

    explicit cvector(size_type n) {
        if (n > 0) reserve(n);
        m_nSize = n;
    }

    cvector(size_type n, const T& v) {
        T value(v);
        if (n > 0) reserve(n);
        m_nSize = n;
        for (size_type i = 0; i < n; ++i) m_pData[i] = value;
    }

    cvector(const cvector& other) { *this = other; }

    // Moving hands the storage over whole; the source is left empty without storage.
    cvector(cvector&& other) noexcept
        : m_pData(other.m_pData), m_nSize(other.m_nSize), m_nCapacity(other.m_nCapacity) {
        other.m_pData = nullptr;
        other.m_nSize = other.m_nCapacity = 0;
    }

    ~cvector() { clear(); }

    cvector& operator=(const cvector& other) {
        if (this == &other) return *this;
        if (other.m_nSize == 0) {
            clear();
            return *this;
        }
        if (m_nCapacity < other.m_nSize) {
            // Grow to exactly the source's size; the old elements are about to be overwritten, so
            // they are not carried over.
            std::unique_ptr<T[]> fresh(new T[other.m_nSize]);
            for (size_type i = 0; i < other.m_nSize; ++i) fresh[i] = other.m_pData[i];
            delete[] m_pData;
            m_pData = fresh.release();
            m_nCapacity = other.m_nSize;
        } else {
            for (size_type i = 0; i < other.m_nSize; ++i) m_pData[i] = other.m_pData[i];
        }
        m_nSize = other.m_nSize;
        return *this;
    }

    cvector& operator=(cvector&& other) noexcept {
        if (this == &other) return *this;
        delete[] m_pData;
        m_pData = other.m_pData;
        m_nSize = other.m_nSize;
        m_nCapacity = other.m_nCapacity;
        other.m_pData = nullptr;
        other.m_nSize = other.m_nCapacity = 0;
        return *this;
    }

    // Grows the storage to exactly n slots; never shrinks. On allocation failure the vector is
    // left as it was.
    void reserve(size_type n) {
        if (n <= m_nCapacity) return;
        std::unique_ptr<T[]> fresh(new T[n]);
        for (size_type i = 0; i < m_nSize; ++i) fresh[i] = std::move(m_pData[i]);
        delete[] m_pData;
        m_pData = fresh.release();
        m_nCapacity = n;
    }

    void resize(size_type n) {
        if (n > m_nCapacity) reserve(n);
        m_nSize = n;
    }

    // Only the slots from the old size up to n receive v; the ones below keep their values.
    void resize(size_type n, const T& v) {
        size_type old = m_nSize;
        if (n > m_nCapacity) {
            T value(v);  // v may live in the storage that is about to move
            resize(n);
            for (size_type i = old; i < n; ++i) m_pData[i] = value;
        } else {
            m_nSize = n;
            for (size_type i = old; i < n; ++i) m_pData[i] = v;
        }
    }

    void push_back(const T& v) {
        if (m_nCapacity < m_nSize + 1) {
            T value(v);  // v may be an element of this vector
            reserve(m_nSize == 0 ? 2 : 2 * m_nSize);
            m_pData[m_nSize] = std::move(value);
        } else {
            m_pData[m_nSize] = v;
        }
        ++m_nSize;
    }

    void pop_back() {
        if (m_nSize > 0) --m_nSize;
    }

    void pop_front() {
        if (m_nSize > 0) erase(m_pData, m_pData + 1);
    }

    // Inserts v before the element at pos. A full vector grows by exactly one slot. At end() (and so
    // into an empty vector) this appends.
    iterator insert(iterator pos, const T& v) {
        if (pos == end()) {
            size_type at = m_nSize;
            push_back(v);
            return m_pData + at;
        }
        size_type at = size_type(pos - m_pData);
        T value(v);  // taken before the shift, which may overwrite v
        if (m_nCapacity < m_nSize + 1) reserve(m_nSize + 1);
        m_pData[m_nSize] = std::move(m_pData[m_nSize - 1]);
        for (size_type i = m_nSize - 1; i > at; --i) m_pData[i] = std::move(m_pData[i - 1]);
        m_pData[at] = std::move(value);
        ++m_nSize;
        return m_pData + at;
    }

    // Inserts [first, last), which may come from any array of T, this vector included. The result
    // is built apart and then takes this vector's place; a vector that had to grow ends with
    // capacity equal to its new size.
    iterator insert(iterator pos, const T* first, const T* last) {
        size_type at = size_type(pos - m_pData);
        size_type count = size_type(last - first);
        size_type total = m_nSize + count;
        cvector tmp;
        tmp.reserve(total);
        tmp.m_nSize = total;
        size_type k = 0;
        for (size_type i = 0; i < at; ++i) tmp.m_pData[k++] = m_pData[i];
        for (const T* p = first; p != last; ++p) tmp.m_pData[k++] = *p;
        for (size_type i = at; i < m_nSize; ++i) tmp.m_pData[k++] = m_pData[i];
        if (total == 0) {
            clear();  // as an assignment from an empty vector
        } else if (m_nCapacity < total) {
            *this = std::move(tmp);
        } else {
            for (size_type i = 0; i < total; ++i) m_pData[i] = std::move(tmp.m_pData[i]);
            m_nSize = total;
        }
        return m_pData + at;
    }

    // Later elements move down one slot; the last slot keeps its value beyond the size.
    iterator erase(iterator pos) {
        if (m_nSize == 0) return pos;
        iterator stop = end();
        for (iterator p = pos + 1; p < stop; ++p) *(p - 1) = std::move(*p);
        --m_nSize;
        return pos;
    }

    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        iterator stop = end();
        iterator to = first;
        for (iterator p = last; p < stop; ++p) *to++ = std::move(*p);
        m_nSize -= size_type(last - first);
        return first;
    }

    // Releases the storage: every slot of the capacity is destroyed.
    void clear() {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = m_nCapacity = 0;
    }

    void resetsize() { m_nSize = 0; }

    size_type size() const { return m_nSize; }
    size_type capacity() const { return m_nCapacity; }
    bool empty() const { return m_nSize == 0; }

    iterator begin() { return m_pData; }
    iterator end() { return m_pData + m_nSize; }
    const_iterator begin() const { return m_pData; }
    const_iterator end() const { return m_pData + m_nSize; }

    T& front() { return m_pData[0]; }
    const T& front() const { return m_pData[0]; }
    T& back() { return m_pData[m_nSize - 1]; }
    const T& back() const { return m_pData[m_nSize - 1]; }

    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }
    T& at(size_type i) { return m_pData[i]; }
    const T& at(size_type i) const { return m_pData[i]; }

    T& at_secure(size_type i) {
        if (i >= m_nSize) throw std::out_of_range("invalid vector<T> subscript");
        return m_pData[i];
    }
    const T& at_secure(size_type i) const {
        if (i >= m_nSize) throw std::out_of_range("invalid vector<T> subscript");
        return m_pData[i];
    }

private:
    T* m_pData = nullptr;
    size_type m_nSize = 0;
    size_type m_nCapacity = 0;
};

} // namespace qorb
