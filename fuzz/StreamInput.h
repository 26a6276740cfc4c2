#pragma once
// Fuzz input for the readers of stream records: the first byte picks the form (bit 0: text mode,
// bit 1: a binary design file whose reader consumes the separators itself, bits 2-7: free for the
// target), the rest is the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qorb/Stream.h"

namespace corvane::fuzz {

struct Form {
    bool text = false;
    bool separators = false;
    unsigned extra = 0;  // bits 2-7 of the form byte
};

// Fills s with the record and sets its mode; false when there is no form byte.
inline bool ReadForm(const std::uint8_t* data, std::size_t size, qorb::CmemStream& s, Form& form) {
    if (size == 0) return false;
    form.text = data[0] & 1;
    form.separators = !form.text && (data[0] & 2);
    form.extra = data[0] >> 2;
    s.SetAsciiMode(form.text);
    if (size > 1) s.write(data + 1, unsigned(size - 1));
    return true;
}

// A seed: the form byte, then what a writer put in s.
inline std::string SeedOf(bool text, bool separators, const qorb::CmemStream& s, unsigned extra = 0) {
    std::string out(1, char((text ? 1 : 0) | (separators ? 2 : 0) | (extra << 2)));
    out.append(reinterpret_cast<const char*>(s.data()), s.size());
    return out;
}

// The bytes a writer put in s.
inline std::string BytesOf(const qorb::CmemStream& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace corvane::fuzz
