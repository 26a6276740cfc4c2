#pragma once
// The serialisation streams of the base library, with the members their callers rely on.
//
// Byte forms:
// - Binary mode: the forms of the 32-bit Windows original, little-endian on any host. bool, char and
//   unsigned char 1 byte; short 2; int, unsigned int, long and unsigned long 4 (never sizeof(long));
//   long long and unsigned long long 8; float 4 and double 8 (IEEE 754). A long or unsigned long that
//   does not fit in 32 bits is refused (IOException), in both modes.
//   Note: on this platform int64_t/uint64_t ARE long/unsigned long, so they take the 4-byte operators;
//   write a real 64-bit value as long long / unsigned long long.
// - Text mode: integers in decimal, float and double in the shortest form that reads back to the same
//   value (std::to_chars), bool as 1/0, char as the character itself, unsigned char in decimal.
//   operator<<(const char*) writes the characters with no terminator in both modes (tags, " ", "\n"),
//   turning UTF-8 into the disk encoding GB18030 (ASCII goes through unchanged). The stream adds no
//   separators of its own.
// - Reading, text mode: each value operator and get_token pass over the delimiters (blanks and line
//   ends by default, set_delimitor) before the token and consume exactly one delimiter after it ("\r\n"
//   counts as one), so a raw 4-byte tag read can follow directly. Numbers accept any ordinary decimal or
//   exponent form; a token that is not a number of the type (or is out of its 32-bit range) raises
//   IOException, as does a value read at the end of the stream.
// - Reading, binary mode: exactly the bytes of the forms above; a stream that ends inside a value
//   raises IOException.
// - read() and get_token() never throw at the end: they report what they got.
//
// Errors: a failed write to the sink, a damaged or truncated value, or a use of a closed file raise
// qorb::IOException through throw_exception (which sets the fail flag first). Readers of counts and
// lengths check them against bytes_left() (or require()) before allocating.
//
// Buffering: output is buffered while set_buffered(true) (the file and memory streams start buffered,
// the debug stream unbuffered); flush() hands the buffered bytes to the sink. Input always reads ahead
// through a buffer; eof() peeks, so it is true exactly when no byte is left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorb {

// The stream exception: a std::runtime_error with a message.
class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message) : std::runtime_error(message) {}
    explicit IOException(const char* message) : std::runtime_error(message) {}
};

// ---------------------------------------------------------------------------------------------------
// Output part.
class CStreamBaseO {
public:
    // text: the text-mode flag. buffered: our meaning of the original's second flag, the output
    // buffering of set_buffered.
    explicit CStreamBaseO(bool text = false, bool buffered = false);
    // Copies the text-mode, fail and buffering flags only; the copy starts with an empty buffer.
    CStreamBaseO(const CStreamBaseO& other);
    CStreamBaseO& operator=(const CStreamBaseO& other);
    virtual ~CStreamBaseO();

    bool ascii() const { return m_otext; }
    void SetAsciiMode(bool text) { m_otext = text; }

    // Virtual operations in the original's slot order.
    virtual void flush();  // buffered bytes to the sink (and the sink's own flush); throws on failure
    virtual bool fail() const { return m_ofail; }
    virtual void textout(const char* text);                      // as operator<<(const char*)
    virtual bool write(const void* bytes, unsigned count);       // raw bytes, never converted
    virtual CStreamBaseO& operator<<(unsigned long long value);  // the "unsigned 64-bit" slot
    virtual CStreamBaseO& operator<<(bool value);
    virtual CStreamBaseO& operator<<(const char* text);  // tags and separators; UTF-8 -> GB18030
    virtual CStreamBaseO& operator<<(float value);
    virtual CStreamBaseO& operator<<(double value);
    virtual CStreamBaseO& operator<<(unsigned long value);  // 4 bytes, must fit in 32 bits
    virtual CStreamBaseO& operator<<(unsigned int value);
    virtual CStreamBaseO& operator<<(long value);  // 4 bytes, must fit in 32 bits
    virtual CStreamBaseO& operator<<(int value);
    virtual CStreamBaseO& operator<<(char value);
    virtual CStreamBaseO& operator<<(unsigned char value);
    // The sink each concrete stream implements; false when the bytes could not be taken.
    virtual bool write_buffer(const void* bytes, unsigned count) = 0;
    // Sets the fail flag, then throws IOException(message).
    [[noreturn]] virtual void throw_exception(const char* message);

    // Beyond the original slots.
    virtual void set_buffered(bool on);  // switching off flushes first
    bool is_buffered() const { return m_buffered; }
    CStreamBaseO& operator<<(long long value);  // 8 bytes
    CStreamBaseO& operator<<(short value);      // 2 bytes
    CStreamBaseO& operator<<(unsigned short value);
    CStreamBaseO& operator<<(signed char value) { return *this << static_cast<char>(value); }
    // Output bytes handed to this stream so far (written or still buffered).
    std::uint64_t bytes_written() const { return m_written; }

protected:
    // Raw bytes into the buffer (or straight to the sink when unbuffered).
    void put(const void* bytes, std::size_t count) {
        if (count == 0) return;  // nothing to copy; an unbuffered stream has no buffer to copy into
        if (std::size_t(m_ocap - m_opos) >= count) {
            std::memcpy(m_obuf.get() + m_opos, bytes, count);
            m_opos += unsigned(count);
            m_written += count;
            return;
        }
        put_slow(bytes, count);
    }
    void put_text(const char* text, std::size_t length);  // converts non-ASCII text to GB18030
    void flush_buffer();                                  // buffered bytes to write_buffer, throws
    void mark_output_failed() { m_ofail = true; }
    void clear_output_fail() { m_ofail = false; }
    // While set, every write goes straight to write_buffer (a closed or read-only file refuses at once).
    void set_direct_output(bool on) {
        m_direct = on;
        if (on) m_ocap = 0;
    }

private:
    void put_slow(const void* bytes, std::size_t count);

    bool m_otext = false;
    bool m_ofail = false;
    bool m_buffered = false;
    bool m_direct = false;
    std::unique_ptr<char[]> m_obuf;
    unsigned m_opos = 0;
    unsigned m_ocap = 0;  // 0 while unbuffered or before the first buffered write
    std::uint64_t m_written = 0;
};

// ---------------------------------------------------------------------------------------------------
// Input part.
class CStreamBaseI {
public:
    static constexpr unsigned kMaxDelimiters = 511;

    explicit CStreamBaseI(bool text = false);
    CStreamBaseI(const CStreamBaseI&) = delete;
    CStreamBaseI& operator=(const CStreamBaseI&) = delete;
    virtual ~CStreamBaseI();

    bool ascii() const { return m_itext; }
    void SetAsciiMode(bool text) { m_itext = text; }

    // Virtual operations in the original's slot order.
    virtual bool eof();  // true exactly when no byte is left (peeks, refilling the buffer if needed)
    virtual bool fail() const { return m_ifail; }
    // The next token (see the rule at the top) into buf, cut to size - 1 bytes and zero-terminated (the
    // rest of a longer token is consumed and dropped). False when no token is left; the bytes are the
    // raw bytes on disk.
    virtual bool get_token(char* buf, unsigned size);
    virtual unsigned read(void* bytes, unsigned count);  // raw bytes; returns the count read
    virtual CStreamBaseI& operator>>(bool& value);
    virtual CStreamBaseI& operator>>(float& value);
    virtual CStreamBaseI& operator>>(double& value);
    virtual CStreamBaseI& operator>>(unsigned long& value);  // 4 bytes, zero-extended
    virtual CStreamBaseI& operator>>(unsigned int& value);
    virtual CStreamBaseI& operator>>(long& value);  // 4 bytes, sign-extended
    virtual CStreamBaseI& operator>>(int& value);
    virtual CStreamBaseI& operator>>(char& value);  // text: the next non-delimiter character
    virtual CStreamBaseI& operator>>(unsigned char& value);
    // The source each concrete input stream implements: up to count bytes, 0 at the end.
    virtual unsigned read_buffer(void* bytes, unsigned count) = 0;
    virtual bool is_rbuffer_empty() const { return m_cur == m_end; }
    [[noreturn]] virtual void throw_exception(const char* message);
    virtual void set_eof(bool flag) { m_ieof = flag; }
    // Clears the fail and end flags and empties the read-ahead buffer. The file and memory streams
    // also go back to the start of their data.
    virtual void initialize();

    // Beyond the original slots.
    CStreamBaseI& operator>>(unsigned long long& value);  // 8 bytes
    CStreamBaseI& operator>>(long long& value);
    CStreamBaseI& operator>>(short& value);  // 2 bytes
    CStreamBaseI& operator>>(unsigned short& value);
    CStreamBaseI& operator>>(signed char& value);

    // Copies at most 511 characters into the delimiter set (default " \t\r\n\v\f").
    void set_delimitor(const char* delimiters);
    const char* get_delimitor() const { return m_delim; }
    // get_token without a size limit (bounded by the stream); false when no token is left.
    bool read_token(std::string& token);
    // A token, or a quoted text: '"', bytes in which '"' and '\' come after a '\', '"' (the form
    // WriteTextValue gives a text that a token would not read back: empty, holding a delimiter or
    // starting with a quote). Either consumes one delimiter after it. False when no token is left;
    // IOException when the stream ends inside the quotes.
    bool read_text_token(std::string& token);
    // The next byte without taking it, or -1 at the end.
    int peek();
    // Bytes still to read: the read-ahead buffer plus what the source says it holds. UINT64_MAX when
    // the source cannot tell (never for the file and memory streams).
    std::uint64_t bytes_left();
    // Raises IOException ("<what>: needs n bytes, k left") unless at least n bytes are left.
    void require(std::uint64_t n, const char* what);
    // Input bytes taken from this stream so far.
    std::uint64_t bytes_read() const { return m_consumed + std::uint64_t(m_cur - m_rbuf.get()); }

    // Damaged records: set by a record reader that met the end of the stream before its end tag and
    // kept what it had read (the rule is in qorb/TaggedRecord.h). The document reads it after a load to
    // tell the user; nothing but clear_damaged() resets it.
    void mark_damaged() { m_damaged = true; }
    bool damaged() const { return m_damaged; }
    void clear_damaged() { m_damaged = false; }

protected:
    // What the source still holds beyond the read-ahead buffer; UINT64_MAX when unknown.
    virtual std::uint64_t source_left() { return UINT64_MAX; }
    // Binary value bytes: exactly count bytes or IOException naming what.
    void take(void* bytes, std::size_t count, const char* what) {
        if (std::size_t(m_end - m_cur) >= count) {
            std::memcpy(bytes, m_cur, count);
            m_cur += count;
            return;
        }
        take_slow(bytes, count, what);
    }
    // The next text token for a value of the given kind (IOException at the end).
    const std::string& value_token(const char* what);
    void mark_input_failed() { m_ifail = true; }
    void clear_input_state();  // what initialize does
    // Bytes in the read-ahead buffer, not yet taken.
    std::size_t buffered_input() const { return std::size_t(m_end - m_cur); }

private:
    void take_slow(void* bytes, std::size_t count, const char* what);
    bool refill();
    bool scan_token(std::string& out, std::size_t maxLength);
    void skip_one_delimiter_after_token();

    bool m_ieof = false;
    bool m_ifail = false;
    bool m_itext = false;
    char m_delim[kMaxDelimiters + 1];
    bool m_isDelim[256];
    std::unique_ptr<char[]> m_rbuf;
    const char* m_cur = nullptr;
    const char* m_end = nullptr;
    unsigned m_rcap = 0;
    std::uint64_t m_consumed = 0;  // bytes of earlier buffer fills
    std::string m_token;
    bool m_damaged = false;
};

// Exactly count raw bytes into buf; false when the stream ends first.
inline bool ReadExact(CStreamBaseI& in, void* buf, std::size_t count) {
    auto* p = static_cast<unsigned char*>(buf);
    while (count > 0) {
        unsigned want = count > (1u << 20) ? (1u << 20) : unsigned(count);
        unsigned got = in.read(p, want);
        if (got == 0) return false;
        p += got;
        count -= got;
    }
    return true;
}

// Exactly count raw bytes appended to out (a std::string or a byte vector); false when the stream ends
// first. Refuses at once when the stream says fewer remain; when it cannot tell (a pipe, a socket
// reply), out grows only with the bytes that actually arrive, so a count from damaged data costs no
// more memory than the data holds.
template <class Bytes>
bool ReadBlock(CStreamBaseI& in, Bytes& out, std::uint64_t count) {
    const std::uint64_t left = in.bytes_left();
    if (left != UINT64_MAX) {
        if (left < count) return false;
        out.reserve(out.size() + std::size_t(count));
    }
    const std::size_t chunk = 1u << 16;
    while (count > 0) {
        const std::size_t n = count > chunk ? chunk : std::size_t(count);
        const std::size_t at = out.size();
        out.resize(at + n);
        if (!ReadExact(in, out.data() + at, n)) return false;
        count -= n;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Both parts. Each keeps its own text-mode and fail flags.
class CStreamBaseIO : public CStreamBaseI, public CStreamBaseO {
public:
    // Default: binary, output buffered.
    explicit CStreamBaseIO(bool text = false, bool buffered = true);
    ~CStreamBaseIO() override;

    // Sets the flag of both parts. ascii() is the input part's flag (the parts only differ when one
    // was set through a base reference).
    void SetAsciiMode(bool text) {
        CStreamBaseI::SetAsciiMode(text);
        CStreamBaseO::SetAsciiMode(text);
    }
    bool ascii() const { return CStreamBaseI::ascii(); }

    // True only when both parts failed.
    bool fail() const override { return CStreamBaseI::fail() && CStreamBaseO::fail(); }
    // Sets both fail flags and throws.
    [[noreturn]] void throw_exception(const char* message) override;
    // Also clears the output part's fail flag.
    void initialize() override;
};

// ---------------------------------------------------------------------------------------------------
// A file. Path in UTF-8, "\" accepted as a separator. Not copyable.
class CStreamFile : public CStreamBaseIO {
public:
    static constexpr int modeRead = 4;   // read an existing file
    static constexpr int modeWrite = 8;  // create or truncate, then write

    CStreamFile();
    CStreamFile(const char* path, int mode);  // opens; check is_open()
    ~CStreamFile() override;                  // closes
    CStreamFile(const CStreamFile&) = delete;
    CStreamFile& operator=(const CStreamFile&) = delete;

    // Mode 4 reads, 8 writes; any other mode, or a file that cannot be opened, gives false, as does
    // reading anything but a regular file (a pipe or a device has no size to check counts against).
    // An open stream is closed first. Resets the flags and the buffers; the text-mode flags stay.
    bool open(const char* path, int mode);
    // Flushes and closes; false when the data could not all be written. Never throws.
    bool close();
    bool is_open() const { return m_file != nullptr; }
    int mode() const { return m_mode; }
    const std::string& path() const { return m_path; }
    // The open FILE* (untyped), or null. Its position is not the stream's while bytes are buffered;
    // image codecs go through read()/write(), never through this handle.
    void* get_file() const { return m_file; }

    void flush() override;
    bool write_buffer(const void* bytes, unsigned count) override;
    unsigned read_buffer(void* bytes, unsigned count) override;
    void initialize() override;  // a read stream starts again at the beginning of the file

protected:
    std::uint64_t source_left() override;

private:
    std::FILE* m_file = nullptr;
    int m_mode = 0;
    std::string m_path;
    std::uint64_t m_size = 0;       // file size at open (read mode)
    std::uint64_t m_filePos = 0;    // bytes handed out by read_buffer
    bool m_sizeKnown = false;
};

// ---------------------------------------------------------------------------------------------------
// A growable block of bytes: writes append, reads start at the beginning. Output is never held in the
// base buffer (set_buffered has no effect), so what is written can be read at once. Copyable: a copy
// holds the same bytes and read position.
class CmemStream : public CStreamBaseIO {
public:
    explicit CmemStream(unsigned initial = 4096);
    CmemStream(const CmemStream& other);
    CmemStream& operator=(const CmemStream& other);  // clear(), then the data bytes and read position
    ~CmemStream() override;

    // Empties the data, resets the read position and the flags; the text-mode flags stay.
    void clear();
    const unsigned char* data() const { return m_data.data(); }
    std::size_t size() const { return m_data.size(); }
    // Bytes consumed by reading so far.
    std::size_t tell() const;

    void set_buffered(bool on) override;
    bool write_buffer(const void* bytes, unsigned count) override;
    unsigned read_buffer(void* bytes, unsigned count) override;
    void initialize() override;  // reading starts again at the first byte

protected:
    std::uint64_t source_left() override { return m_data.size() - m_pos; }

private:
    std::vector<unsigned char> m_data;
    std::size_t m_pos = 0;  // bytes handed out by read_buffer
};

// ---------------------------------------------------------------------------------------------------
// Text output to stderr (text mode, unbuffered).
class CStreamDebug : public CStreamBaseO {
public:
    CStreamDebug();
    ~CStreamDebug() override;
    bool write_buffer(const void* bytes, unsigned count) override;
};

}  // namespace qorb
