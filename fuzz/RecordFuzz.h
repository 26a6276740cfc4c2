#pragma once
// The design-file records' readers under fuzzing: seeds from a record's own writers in every form,
// and the reader the form byte picks (bits 2-3: LoadWY, LoadV100, the older Load, LoadV100_single;
// bits 4-5: the file version). A record that reads must write what reads back and writes the same
// bytes again.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "platform/CString.h"
#include "qorb/Stream.h"

namespace corvane::fuzz {

// SaveV100 in text, binary and binary-with-separators form, and Save (when the record has one) in
// text and binary.
template <class R>
void RecordSeeds(Seeds& out, const std::string& name, const R& r) {
    for (int form = 0; form < 3; ++form) {
        bool text = form == 1, sep = form == 2;
        qorb::CmemStream m;
        m.SetAsciiMode(text);
        r.SaveV100(m);
        out.add(name + ".design." + std::to_string(form), SeedOf(text, sep, m, 0));
    }
    if constexpr (requires(qorb::CmemStream& m) { r.Save(m); }) {
        for (bool text : {false, true}) {
            qorb::CmemStream m;
            m.SetAsciiMode(text);
            r.Save(m);
            out.add(name + ".older." + std::to_string(text), SeedOf(text, false, m, 2));
        }
    }
}

inline float VersionOf(const Form& f) {
    static const float versions[4] = {3.0f, 1.0f, 1.012f, 2.0f};
    return versions[(f.extra >> 2) & 3];
}

// The reader the form picks (LoadWY where the record has no such reader); IOException passes.
template <class R>
bool ReadRecord(R& r, qorb::CmemStream& s, const Form& f) {
    const float version = VersionOf(f);
    switch (f.extra & 3) {
        case 1:
            if constexpr (requires { r.LoadV100(s, version, CString()); }) return r.LoadV100(s, version, CString());
            break;
        case 2:
            if constexpr (requires { r.Load(s); }) return r.Load(s);
            break;
        case 3:
            if constexpr (requires { r.LoadV100_single(s, version, CString()); })
                return r.LoadV100_single(s, version, CString());
            break;
        default:
            break;
    }
    return r.LoadWY(s, version, CString("fuzz.wy"), f.separators);
}

// Read, write, read, write: the two writes are equal (the program aborts otherwise). r was read;
// write(record, stream) writes a form (false when it cannot, as for a texture missing from the
// scene: then there is nothing to read back) and read(record, stream) reads it back.
template <class R, class Write, class Read>
void CheckRoundTripWith(const R& r, bool text, Write write, Read read) {
    qorb::CmemStream a;
    a.SetAsciiMode(text);
    if (!write(r, a)) return;
    const std::string first = BytesOf(a);
    R back;
    bool ok = false;
    try {
        ok = read(back, a);
    } catch (const qorb::IOException&) {
        std::abort();
    }
    qorb::CmemStream b;
    b.SetAsciiMode(text);
    const bool wrote = write(back, b);
    if (!ok || !wrote || BytesOf(b) != first) std::abort();
}

// The round trip in the form r was read from: the older form after the older reader (where the
// record has one; binary, as it is written in files), the design form otherwise.
template <class R>
void CheckRoundTrip(const R& r, const Form& f) {
    if constexpr (requires(R& x, qorb::CmemStream& m) { x.Load(m); x.Save(m); }) {
        if ((f.extra & 3) == 2) {
            CheckRoundTripWith(
                r, false, [](const R& x, qorb::CmemStream& m) { return x.Save(m); },
                [](R& x, qorb::CmemStream& m) { return x.Load(m); });
            return;
        }
    }
    CheckRoundTripWith(
        r, f.text, [](const R& x, qorb::CmemStream& m) { return x.SaveV100(m); },
        [&](R& x, qorb::CmemStream& m) { return x.LoadWY(m, 3.0f, CString("fuzz.wy"), !f.text); });
}

// The usual body of a record target: the record read in the picked form, damage raising IOException;
// a record that reads goes through the round trip.
template <class R>
bool FuzzRecord(R& r, const std::uint8_t* data, std::size_t size) {
    qorb::CmemStream s;
    Form form;
    if (!ReadForm(data, size, s, form)) return false;
    bool ok = false;
    try {
        ok = ReadRecord(r, s, form);
    } catch (const qorb::IOException&) {
        return false;
    }
    if (ok) CheckRoundTrip(r, form);
    return ok;
}

}  // namespace corvane::fuzz
