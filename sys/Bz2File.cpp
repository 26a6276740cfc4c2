/*
 * Handles a file made of plain text lines followed by one bzip2 stream, both going through the
 * same FILE so that its position marks where the lines end. A writer takes the lines, then either
 * bytes to compress or one finished stream, and Close completes it; a reader hands out lines until
 * a stream header comes up and then decompresses. The libbz2 handle is made on the first Write or
 * Read, and its presence shuts off the plain part. The failed flag and the first error text stay
 * until the next open, so Close still reports a failure that happened much earlier.
 */
#include "sys/Bz2File.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/RegularFile.h"

namespace hemrin {

namespace {
// A bzip2 stream starts with "BZh", the block size digit and the magic of its first block (or of the
// end of an empty stream).
constexpr unsigned char kBlockMagic[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
constexpr unsigned char kEndMagic[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
} // namespace

CBz2File::~CBz2File() { Close(); }

// Keeps the first message, since a later failure while closing is often just a consequence. A
// bzip2 code is appended to it: BZ_IO_ERROR gives "... (bzip2 error -6)".
void CBz2File::Fail(const char* what, int bzError) {
    m_failed = true;
    if (m_error.empty()) {
        m_error = what;
        if (bzError != BZ_OK) m_error += " (bzip2 error " + std::to_string(bzError) + ")";
    }
}

bool CBz2File::OpenWrite(const std::string& path, int blockSize) {
    Close();
    m_error.clear();
    m_failed = false;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        Fail("cannot create the file");
        return false;
    }
    m_writing = true;
    // Left true from an earlier file, this would make WriteStream refuse and Close leave out the
    // empty stream.
    m_streamWritten = false;
    m_blockSize = blockSize;
    return true;
}

int CBz2File::Embed(const char* text, int length) {
    if (!m_file || !m_writing || m_bz || length < 0) return -1;
    if (length > 0 && std::fwrite(text, 1, std::size_t(length), m_file) != std::size_t(length)) {
        Fail("cannot write the header");
        return -1;
    }
    return length;
}

bool CBz2File::StartCompressed() {
    int err = BZ_OK;
    // The stream begins at the FILE's current position, right behind the embedded lines. Block
    // size 9 means blocks of 900,000 bytes; the zeros ask for no messages and the default work
    // factor.
    m_bz = BZ2_bzWriteOpen(&err, m_file, m_blockSize, 0, 0);
    if (err != BZ_OK) {
        m_bz = nullptr;
        Fail("cannot start the compressed data", err);
        return false;
    }
    return true;
}

bool CBz2File::Write(const void* bytes, int count) {
    if (!m_file || !m_writing || m_failed || count < 0) return false;
    if (!m_bz && !StartCompressed()) return false;
    if (count == 0) return true;
    int err = BZ_OK;
    BZ2_bzWrite(&err, m_bz, const_cast<void*>(bytes), count);
    if (err != BZ_OK) {
        Fail("cannot write the compressed data", err);
        return false;
    }
    return true;
}

bool CBz2File::WriteStream(const std::string& stream) {
    if (!m_file || !m_writing || m_failed || m_bz || m_streamWritten) return false;
    if (std::fwrite(stream.data(), 1, stream.size(), m_file) != stream.size()) {
        Fail("cannot write the compressed data");
        return false;
    }
    m_streamWritten = true;
    return true;
}

bool CBz2File::OpenRead(const std::string& path) {
    Close();
    m_error.clear();
    m_failed = false;
    m_streamEnded = false;
    m_file = platform::OpenRegularFile(path);
    if (!m_file) {
        Fail("cannot open the file");
        return false;
    }
    m_writing = false;
    return true;
}

bool CBz2File::AtCompressedData() {
    unsigned char head[10];
    long at = std::ftell(m_file);
    std::size_t n = std::fread(head, 1, sizeof head, m_file);
    // Seeking back makes this a mere look ahead. It also clears the end-of-file flag that a short
    // read near the end sets, so the following fgets still gets the last lines.
    std::fseek(m_file, at, SEEK_SET);
    if (n < sizeof head) return false;
    if (head[0] != 'B' || head[1] != 'Z' || head[2] != 'h' || head[3] < '1' || head[3] > '9') return false;
    return std::memcmp(head + 4, kBlockMagic, 6) == 0 || std::memcmp(head + 4, kEndMagic, 6) == 0;
}

int CBz2File::ReadUnusedLine(char* buffer, int size) {
    // With a size of 1 fgets could store only the NUL and would not advance, so a caller's loop
    // would not end.
    if (!m_file || m_writing || m_bz || size < 2) return 1;
    if (AtCompressedData()) return 1;
    if (!std::fgets(buffer, size, m_file)) return 1;
    return 0;
}

int CBz2File::Read(void* buffer, int size) {
    if (!m_file || m_writing || m_failed) return -1;
    if (m_streamEnded) return 0;
    if (!m_bz) {
        int err = BZ_OK;
        m_bz = BZ2_bzReadOpen(&err, m_file, 0, 0, nullptr, 0);
        if (err != BZ_OK) {
            m_bz = nullptr;
            Fail("cannot start reading the compressed data", err);
            return -1;
        }
    }
    int err = BZ_OK;
    int got = BZ2_bzRead(&err, m_bz, buffer, size);
    // The last bytes can arrive together with the end mark: a 700-byte body read 512 at a time
    // gives 512, then 188 with BZ_STREAM_END, and 0 from the flag on the third call.
    if (err == BZ_STREAM_END) {
        m_streamEnded = true;
        return got;
    }
    if (err != BZ_OK) {
        Fail(err == BZ_UNEXPECTED_EOF ? "the compressed data ends too early" : "the compressed data is damaged", err);
        return -1;
    }
    return got;
}

bool CBz2File::ReadStream(std::string& stream) {
    stream.clear();
    if (!m_file || m_writing || m_bz || m_failed) return false;
    const long at = std::ftell(m_file);
    if (at < 0) return false;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) stream.append(buffer, got);
    const bool ok = !std::ferror(m_file);
    // libbz2 refuses to open a stream on a FILE whose error flag is set, so the flag is noted in
    // ok and then cleared for a later Read.
    std::clearerr(m_file);
    return std::fseek(m_file, at, SEEK_SET) == 0 && ok;
}

long CBz2File::Position() const { return m_file ? std::ftell(m_file) : -1; }

long CBz2File::Size() const {
    if (!m_file) return -1;
    struct stat st;
    return fstat(fileno(m_file), &st) == 0 ? long(st.st_size) : -1;
}

bool CBz2File::Close() {
    // A second Close repeats the result of the first, and after a failed open it returns false.
    if (!m_file) return !m_failed;
    int err = BZ_OK;
    if (m_writing) {
        if (!m_bz && !m_failed && !m_streamWritten) StartCompressed();  // an empty body is still a complete stream
        if (m_bz) {
            // libbz2 returns without freeing its state while the FILE shows an error (a full disk):
            // a failed stream is abandoned with the error cleared, and so is one whose finish failed.
            if (m_failed) std::clearerr(m_file);
            BZ2_bzWriteClose(&err, m_bz, m_failed ? 1 : 0, nullptr, nullptr);
            if (err != BZ_OK) {
                Fail("cannot complete the compressed data", err);
                std::clearerr(m_file);
                BZ2_bzWriteClose(&err, m_bz, 1, nullptr, nullptr);
            }
        }
        if (std::fflush(m_file) != 0) Fail("cannot write the file");
    } else if (m_bz) {
        // This frees libbz2's state but leaves the FILE open, hence the fclose below for both
        // directions.
        BZ2_bzReadClose(&err, m_bz);
    }
    m_bz = nullptr;
    if (std::fclose(m_file) != 0 && m_writing) Fail("cannot close the file");
    m_file = nullptr;
    return !m_failed;
}

} // namespace hemrin
