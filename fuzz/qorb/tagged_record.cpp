// The tagged-record reader: tags of 4 and 6 bytes, values, checked counts and texts, as the record
// readers use them.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/DiskText.h"
#include "qorb/TaggedRecord.h"

#include <vector>

using namespace qorb;

// Writes one record in the order count, text, value, ids, end tag. The wide flag swaps each
// four-byte tag for a six-byte one, and a blank follows every tag but the last.
static void Write(CmemStream& m, bool text, bool sep, bool wide) {
    // Only binary without separators writes its values with nothing between them.
    const char* s = text ? " " : (sep ? " " : "");
    m << (wide ? "RCOUNT " : "CONT ") << 3 << s;
    for (int i = 0; i < 3; ++i) m << double(i) * 1.25 << s;
    // The length comes from DiskLength because WriteDiskBytes writes the disk form, whose byte
    // count can differ from that of the UTF-8 literal.
    m << (wide ? "RTNAME " : "TEXT ") << DiskLength("纸样 A") << s;
    WriteDiskBytes(m, "纸样 A");
    m << (wide ? "RVALUE " : "VALU ") << 42 << s << (wide ? "RIDS00 " : "IDS0 ") << 2 << s << 7 << s << 9 << s;
    m << (wide ? "RCEND!" : "CEND") << "\n";
}

static void Seeds(corvane::fuzz::Seeds& out) {
    for (int form = 0; form < 3; ++form) {
        for (bool wide : {false, true}) {
            bool text = form == 1, sep = form == 2;
            CmemStream m;
            m.SetAsciiMode(text);
            Write(m, text, sep, wide);
            std::string name = std::string(wide ? "wide." : "short.") + std::to_string(form);
            // The extra value records the tag width, which the target reads back from bit 0.
            out.add(name, corvane::fuzz::SeedOf(text, sep, m, wide ? 1 : 0));
        }
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    bool wide = form.extra & 1;
    try {
        TagReader r(s, form.separators, wide ? 6 : 4);
        std::vector<double> values;
        // A tag that matches no branch reads nothing more, and the loop goes on to the next one.
        while (r.next()) {
            // Cuts both widths down to four characters so one chain of comparisons serves them:
            // wide "RCOUNT" becomes "OUNT", short "CONT" stays whole.
            std::string_view t = r.tag().substr(wide ? 2 : 0, 4);
            if (t == "OUNT" || t == "CONT") {
                r.blank();
                // The count sizes an allocation, so it is read through count and not through
                // value. The argument equals the size of one element, 8 for a double here and 4
                // for an int in the ids.
                values.resize(r.count<int>(8));
                for (double& v : values) r.value(v);
            } else if (t == "NAME" || t == "TEXT") {
                r.blank();
                // The inner call runs first: it reads the length, then text takes that many.
                r.text(r.value<unsigned>());
            } else if (t == "ALUE" || t == "VALU") {
                r.blank();
                r.value<int>();
            } else if (t == "S00 " || t == "IDS0") {
                r.blank();
                std::vector<int> ids(r.count<unsigned>(4));
                for (int& v : ids) r.value(v);
            } else if (t == "END!" || t == "CEND") {
                r.end_line();
                // Whatever follows the end tag stays unread.
                break;
            }
        }
    } catch (const IOException&) {
    }
    return 0;
}
