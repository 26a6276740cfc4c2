#pragma once
// The design-file records' readers under fuzzing: seeds from a record's own writers in every form,
// and the reader the form byte picks (bits 2-3: LoadWY, LoadV100, the older Load, LoadV100_single;
// bits 4-5: the file version).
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

// The usual body of a record target: the record read in the picked form, damage raising IOException.
template <class R>
bool FuzzRecord(R& r, const std::uint8_t* data, std::size_t size) {
    qorb::CmemStream s;
    Form form;
    if (!ReadForm(data, size, s, form)) return false;
    try {
        return ReadRecord(r, s, form);
    } catch (const qorb::IOException&) {
        return false;
    }
}

}  // namespace corvane::fuzz
