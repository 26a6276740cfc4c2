#pragma once
// What the readers' tests feed and watch: a stream that cannot tell how many bytes it holds (as a pipe
// or a socket reply), and the largest single allocation through operator new while a probe lives
// (StreamProbes.cpp replaces the global operator new of the test program for it).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "qorb/Stream.h"

namespace qorbtest {

class UnsizedStream : public qorb::CStreamBaseI {
public:
    explicit UnsizedStream(std::string bytes, bool text = false) : qorb::CStreamBaseI(text), m_Bytes(std::move(bytes)) {}
    unsigned read_buffer(void* out, unsigned count) override {
        unsigned n = unsigned(std::min<std::size_t>(count, m_Bytes.size() - m_Pos));
        std::memcpy(out, m_Bytes.data() + m_Pos, n);
        m_Pos += n;
        return n;
    }

private:
    std::string m_Bytes;
    std::size_t m_Pos = 0;
};

// The largest allocation made while it lives (one probe at a time).
class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;
    std::size_t Bytes() const;
};

}  // namespace qorbtest
