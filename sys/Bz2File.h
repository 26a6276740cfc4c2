#pragma once
// A bzip2 file that may carry plain text lines ahead of its compressed data, as the design file and
// the exchange scene do. Built on libbz2's file interface: the plain lines are written and read on
// the same FILE before the compressed stream is opened on it.
#include <bzlib.h>
#include <cstdio>
#include <string>

namespace hemrin {

class CBz2File {
public:
    CBz2File() = default;
    ~CBz2File();
    CBz2File(const CBz2File&) = delete;
    CBz2File& operator=(const CBz2File&) = delete;

    // Writing: lines first (Embed), then the compressed data (Write), then Close.
    bool OpenWrite(const std::string& path, int blockSize = 9);
    // Writes the bytes unchanged ahead of the compressed data; negative on failure or after Write.
    int Embed(const char* text, int length);
    bool Write(const void* bytes, int count);
    // A whole compressed stream made elsewhere, written as it is after the lines, in place of Write.
    bool WriteStream(const std::string& stream);

    // Reading: plain lines first (ReadUnusedLine), then the compressed data (Read).
    bool OpenRead(const std::string& path);
    // 0 when the next plain line ahead of the compressed data was delivered (NUL-terminated, with its
    // line break; a longer line comes in pieces of at most size-1 bytes); non-zero when none is left.
    int ReadUnusedLine(char* buffer, int size);
    // Decompressed bytes: the count delivered, 0 at the end of the stream, -1 on damaged or truncated
    // data (Error() tells which).
    int Read(void* buffer, int size);
    // The file's bytes from the compressed data on, as they stand, for a reader of its own; Read
    // still starts at the compressed data afterwards.
    bool ReadStream(std::string& stream);
    // How far into the file reading has come, in bytes, and the file's size.
    long Position() const;
    long Size() const;

    // Completes a written stream and closes the file; false when anything failed on the way.
    bool Close();
    const std::string& Error() const { return m_error; }

private:
    bool StartCompressed();
    bool AtCompressedData();
    void Fail(const char* what, int bzError = BZ_OK);

    FILE* m_file = nullptr;
    BZFILE* m_bz = nullptr;
    bool m_writing = false;
    bool m_streamWritten = false;
    bool m_streamEnded = false;
    bool m_failed = false;
    int m_blockSize = 9;
    std::string m_error;
};

} // namespace hemrin
