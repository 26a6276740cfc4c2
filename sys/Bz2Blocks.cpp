#include "sys/Bz2Blocks.h"

#include <bzlib.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hemrin {

namespace {

constexpr std::uint64_t kBlockMark = 0x314159265359ull, kEndMark = 0x177245385090ull;
// What a block of size 9 holds after the library's first run-length step, at least.
constexpr std::size_t kBlockBytes = 100000 * 9 - 19;

// Bits written from the most significant down, as bzip2 writes them.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : m_out(out) {}
    void Put(std::uint64_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            m_acc = unsigned(m_acc << 1 | ((value >> b) & 1));
            if (++m_nAcc == 8) {
                m_out.push_back(char(m_acc));
                m_acc = 0;
                m_nAcc = 0;
            }
        }
    }
    // The bits [from, to) of bytes, a byte at a time.
    void PutRange(std::string_view bytes, std::uint64_t from, std::uint64_t to) {
        if (m_nAcc == 0 && from % 8 == 0) {
            const std::uint64_t whole = (to - from) / 8;
            m_out.append(bytes.data() + from / 8, whole);
            from += whole * 8;
        }
        for (; to - from >= 8; from += 8) {
            const unsigned x = Byte(bytes, from);
            if (m_nAcc == 0) {
                m_out.push_back(char(x));
            } else {
                m_out.push_back(char((m_acc << (8 - m_nAcc)) | (x >> m_nAcc)));
                m_acc = x & ((1u << m_nAcc) - 1);
            }
        }
        for (; from < to; ++from) Put(Bits(bytes, from, 1), 1);
    }
    void Finish() {
        if (m_nAcc) Put(0, 8 - m_nAcc);
    }
    // n (at most 57) bits from at; the caller knows they lie inside.
    static std::uint64_t Bits(std::string_view b, std::uint64_t at, int n) {
        std::uint64_t word = 0;
        const std::size_t first = at / 8, last = (at + std::uint64_t(n) - 1) / 8;
        for (std::size_t i = first; i <= last; ++i) word = word << 8 | std::uint8_t(b[i]);
        const int extra = int((last + 1) * 8 - (at + std::uint64_t(n)));
        return (word >> extra) & ((std::uint64_t(1) << n) - 1);
    }

private:
    static unsigned Byte(std::string_view b, std::uint64_t at) {
        const std::size_t i = at / 8;
        const unsigned s = unsigned(at % 8);
        if (s == 0) return std::uint8_t(b[i]);
        return ((unsigned(std::uint8_t(b[i])) << s) | (unsigned(std::uint8_t(b[i + 1])) >> (8 - s))) & 0xFF;
    }
    std::string& m_out;
    unsigned m_acc = 0;  // the low m_nAcc bits wait for a whole byte
    int m_nAcc = 0;
};

std::uint32_t JoinCheck(std::uint32_t stream, std::uint32_t block) { return (stream << 1 | stream >> 31) ^ block; }

// Runs job(0) .. job(count - 1) on worker threads; the calling thread reports the share finished
// while it waits. False when a job failed (the others are skipped then).
bool RunSideBySide(std::size_t count, const std::function<bool(std::size_t)>& job, const BlockProgress& progress) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex m;
    std::condition_variable cv;
    std::size_t finished = 0;
    auto work = [&] {
        for (std::size_t i; (i = next++) < count;) {
            bool ok = false;
            if (!failed) {
                try {
                    ok = job(i);
                } catch (...) {
                    ok = false;
                }
            }
            std::lock_guard<std::mutex> lock(m);
            if (!ok) failed = true;
            ++finished;
            cv.notify_one();
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({count, hardware, 8});
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(m);
        while (finished < count) {
            cv.wait_for(lock, std::chrono::milliseconds(30));
            const double share = double(finished) / double(count);
            lock.unlock();
            if (progress) progress(share);
            lock.lock();
        }
    }
    for (std::thread& t : pool) t.join();
    return !failed;
}

// Where the library ends its blocks of size 9, so that the pieces compressed apart make the very
// blocks, and so the very stream, that it makes in one go. It takes the input as runs of up to 255
// equal bytes; a run goes into the block when the next one starts, as 1 to 3 bytes, or 5 for 4 and
// more; a block is full once it holds kBlockBytes, and the run under way then starts the next block.
std::vector<std::size_t> PieceEnds(std::string_view bytes) {
    std::vector<std::size_t> ends;
    std::size_t held = 0, run = 0, runStart = 0;
    int current = 256;  // none yet
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (held >= kBlockBytes) {
            ends.push_back(runStart);
            held = 0;
        }
        const int c = std::uint8_t(bytes[i]);
        if (c != current || run == 255) {
            if (current < 256) held += run < 4 ? run : 5;
            current = c;
            run = 1;
            runStart = i;
        } else {
            ++run;
        }
    }
    ends.push_back(bytes.size());
    return ends;
}

struct Block {
    std::string stream;  // a whole stream of this block alone
    std::uint64_t endBit = 0;
    std::uint32_t check = 0;
};

// One piece as a stream of one block: where its block's bits end and the block's check.
bool CompressPiece(std::string_view piece, Block& b) {
    bz_stream s{};
    if (BZ2_bzCompressInit(&s, 9, 0, 0) != BZ_OK) return false;
    b.stream.resize(piece.size() + piece.size() / 100 + 600);
    s.next_in = const_cast<char*>(piece.data());
    s.avail_in = unsigned(piece.size());
    s.next_out = b.stream.data();
    s.avail_out = unsigned(b.stream.size());
    const int r = BZ2_bzCompress(&s, BZ_FINISH);
    const std::size_t written = b.stream.size() - s.avail_out;
    BZ2_bzCompressEnd(&s);
    if (r != BZ_STREAM_END) return false;
    b.stream.resize(written);
    const std::string_view v(b.stream);
    if (written < 4 + 10 + 10 || v.substr(0, 4) != "BZh9" || BitWriter::Bits(v, 32, 48) != kBlockMark) return false;
    b.check = std::uint32_t(BitWriter::Bits(v, 80, 32));
    // The end mark and the stream's check (the block's own, for one block), then up to 7 bits of filler.
    for (int pad = 0; pad < 8; ++pad) {
        const std::uint64_t at = written * 8 - std::uint64_t(pad) - 80;
        if (BitWriter::Bits(v, at, 48) == kEndMark && BitWriter::Bits(v, at + 48, 32) == b.check) {
            b.endBit = at;
            // One block only: the library made no second one in between.
            return true;
        }
    }
    return false;
}

// The bit places of the block and end marks in the stream, in order: a mark starting at bit 8j + s
// fills the bytes j + 1 to j + 4 with 32 of its bits, which a rolling word of the bytes meets.
std::vector<std::pair<std::uint64_t, bool>> FindMarks(std::string_view v) {
    std::uint32_t keys[16];
    std::bitset<65536> high;
    for (int s = 0; s < 8; ++s) {
        keys[s] = std::uint32_t(kBlockMark >> (8 + s));
        keys[8 + s] = std::uint32_t(kEndMark >> (8 + s));
    }
    for (std::uint32_t k : keys) high.set(k >> 16);
    std::vector<std::pair<std::uint64_t, bool>> marks;
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < v.size(); ++j) {
        word = word << 8 | std::uint8_t(v[j]);
        if (j < 4 || !high.test(word >> 16)) continue;
        for (int k = 0; k < 16; ++k) {
            if (word != keys[k]) continue;
            const int s = k % 8;
            const std::size_t first = j - 3;  // the first of the four bytes
            if (first < 1) continue;
            const std::uint64_t at = (first - 1) * 8 + std::uint64_t(s);
            if (at + 48 > v.size() * 8) continue;
            const std::uint64_t mark = k < 8 ? kBlockMark : kEndMark;
            if (BitWriter::Bits(v, at, 48) == mark) marks.emplace_back(at, k < 8);
        }
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

}  // namespace

bool CompressBlocks(std::string_view bytes, std::string& stream, const BlockProgress& progress) {
    stream.clear();
    const std::vector<std::size_t> ends = bytes.empty() ? std::vector<std::size_t>{} : PieceEnds(bytes);
    std::vector<Block> blocks(ends.size());
    const bool ok = RunSideBySide(
        ends.size(),
        [&](std::size_t i) {
            const std::size_t from = i ? ends[i - 1] : 0;
            return CompressPiece(bytes.substr(from, ends[i] - from), blocks[i]);
        },
        progress);
    if (!ok) return false;
    stream = "BZh9";
    BitWriter w(stream);
    std::uint32_t check = 0;
    for (Block& b : blocks) {
        w.PutRange(b.stream, 32, b.endBit);
        check = JoinCheck(check, b.check);
        std::string().swap(b.stream);
    }
    w.Put(kEndMark, 48);
    w.Put(check, 32);
    w.Finish();
    return true;
}

bool DecompressBlocks(std::string_view stream, std::string& bytes, const BlockProgress& progress) {
    bytes.clear();
    if (stream.size() < 14 || stream.substr(0, 3) != "BZh" || stream[3] < '1' || stream[3] > '9') return false;
    const std::vector<std::pair<std::uint64_t, bool>> marks = FindMarks(stream);
    // The blocks from bit 32 on, each up to the next mark, until the first end mark.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::uint64_t end = 0;
    bool ended = false;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!marks[i].second) {
            end = marks[i].first;
            ended = true;
            break;
        }
        if (i + 1 == marks.size()) return false;
        spans.emplace_back(marks[i].first, marks[i + 1].first);
    }
    const std::uint64_t first = spans.empty() ? end : spans.front().first;
    if (!ended || first != 32 || end + 80 > stream.size() * 8) return false;
    std::vector<std::string> parts(spans.size());
    std::vector<std::uint32_t> checks(spans.size());
    const bool ok = RunSideBySide(
        spans.size(),
        [&](std::size_t i) {
            // The block as a stream of its own: the stream's head, the block, the end mark and the
            // block's check as the stream's.
            std::string one(stream.substr(0, 4));
            BitWriter w(one);
            w.PutRange(stream, spans[i].first, spans[i].second);
            checks[i] = std::uint32_t(BitWriter::Bits(stream, spans[i].first + 48, 32));
            w.Put(kEndMark, 48);
            w.Put(checks[i], 32);
            w.Finish();
            bz_stream s{};
            if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return false;
            std::string& out = parts[i];
            out.resize(std::max<std::size_t>(one.size() * 6, 1 << 16));
            s.next_in = one.data();
            s.avail_in = unsigned(one.size());
            std::size_t got = 0;
            int r = BZ_OK;
            while (r == BZ_OK) {
                if (got == out.size()) out.resize(out.size() * 2);
                s.next_out = out.data() + got;
                s.avail_out = unsigned(std::min<std::size_t>(out.size() - got, 1u << 30));
                const unsigned before = s.avail_out;
                r = BZ2_bzDecompress(&s);
                got += before - s.avail_out;
                if (r == BZ_OK && s.avail_in == 0 && before == s.avail_out) r = BZ_UNEXPECTED_EOF;
            }
            BZ2_bzDecompressEnd(&s);
            out.resize(got);
            return r == BZ_STREAM_END;
        },
        progress);
    if (!ok) return false;
    std::uint32_t check = 0;
    for (std::uint32_t c : checks) check = JoinCheck(check, c);
    if (check != std::uint32_t(BitWriter::Bits(stream, end + 48, 32))) return false;
    std::size_t total = 0;
    for (const std::string& p : parts) total += p.size();
    bytes.reserve(total);
    for (std::string& p : parts) {
        bytes += p;
        std::string().swap(p);
    }
    return true;
}

}  // namespace hemrin
