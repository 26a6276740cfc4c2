#pragma once
// A small helper for the readers of tagged records (cut lines, networks, piece records and the other
// records of the design file). A record is groups of "TAG " + values, written with
// the stream's text operator for tags and separators and the value operators for values, ended by an
// end tag. Its reader loops over tags in any order until the end tag or the end of the stream.
//
//     qorb::TagReader r(s, withSeparators);
//     while (r.next("CEND")) {
//         if (r.is("CLTY")) { r.blank(); type = r.value<int>(); }
//         else if (r.is("EDGE")) { r.blank(); edges.resize(r.count<int>(4)); for (int& e : edges) r.value(e); }
//         else if (r.is("CEND")) { r.end_line(); break; }
//         // any other tag: the loop reads the next 4 bytes (or the record returns false, as it defines)
//     }
//
// Damaged records, the one rule for every record reader: a reader that reaches the end of the stream
// before its end tag keeps what it has read, returns what its own contract says for that case (true for
// most records, false for some, such as the arrow), and marks the stream damaged (mark_damaged()). The
// loop above does the marking when it passes its end tag to next(): while (r.next("CEND")). A reader
// that stops for want of bytes without TagReader (a counted list of sub-records whose stream ends first)
// marks it itself. The document shows a damaged stream after a load as "the file is damaged; what could
// be read was loaded". A reader that reads a sub-record from a stream of its own passes the flag on.
// Not covered by the flag: a value cut off inside, or a count beyond the bytes left, raises IOException
// (the stream's fail flag) before anything is allocated, and the record fails.
//
// withSeparators (true when a design file is read in binary mode): the blank after a tag and the
// separator after every value are raw bytes the reader consumes itself (1 raw byte after a tag written
// with a blank, one character through operator>>(char) after every value). In text mode (flag clear)
// the stream's value operators pass over blanks and newlines.
#include <cstdint>
#include <string_view>

#include "qorb/Stream.h"
#include "qorb/String.h"

namespace qorb {

class TagReader {
public:
    // tagSize 4 (design files) or 6 (the exchange scene).
    TagReader(CStreamBaseI& s, bool withSeparators, unsigned tagSize = 4);

    // Reads the next tag as tagSize raw bytes. False when the stream is at its end before the read or
    // reports its end after it (a short tag is never taken): the record's loop stops there.
    bool next();
    // As next(), for a record ended by endTag: false at the end of the stream, which is then marked
    // damaged unless the last tag read was endTag itself (a record that closes the stream).
    bool next(const char* endTag);
    // The tag just read equals the first tagSize characters of text.
    bool is(const char* text) const;
    std::string_view tag() const { return std::string_view(m_tag, m_size); }

    // After a tag written with a trailing blank: with separators, consumes that 1 raw byte.
    void blank();
    // One value through the stream's operator>>, then (with separators) its separator character.
    template <class T>
    void value(T& out) {
        m_s >> out;
        separator();
    }
    template <class T>
    T value() {
        T v{};
        value(v);
        return v;
    }
    // With separators: the one character a writer put after a value (operator>>(char)).
    void separator();
    // A count read as T (int or unsigned int) and checked: not negative, and count items of
    // binaryItemBytes bytes each (valuesPerItem values) fit in what remains of the stream. In a binary
    // stream an item takes binaryItemBytes (plus one separator byte per value with separators); in a
    // text stream at least 2 bytes per value. IOException otherwise, before anything is allocated.
    template <class T = int>
    std::uint32_t count(std::uint32_t binaryItemBytes, std::uint32_t valuesPerItem = 1) {
        T n{};
        value(n);
        return check_count(static_cast<long long>(n), binaryItemBytes, valuesPerItem);
    }
    std::uint32_t check_count(long long n, std::uint32_t binaryItemBytes, std::uint32_t valuesPerItem = 1);
    // Exactly n raw bytes of disk text (GB18030) as a text, checked against what remains.
    String text(std::uint32_t n);
    // 1 raw byte: the newline a writer put after an end tag, in both modes. Nothing at the end.
    void end_line();

    bool separators() const { return m_sep; }
    CStreamBaseI& stream() { return m_s; }

private:
    CStreamBaseI& m_s;
    bool m_sep;
    unsigned m_size;
    char m_tag[8] = {};
};

// The same bound for readers that do not use TagReader: IOException (naming what) unless count items
// of at least minBytesPerItem bytes each fit in what remains of s. Returns count.
std::uint32_t CheckCount(CStreamBaseI& s, long long count, std::uint64_t minBytesPerItem, const char* what);

}  // namespace qorb
