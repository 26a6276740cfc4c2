// The stream classes' value readers in both modes: every operator, tokens, raw reads and the counted
// texts, in an order the input picks.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/DiskText.h"

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    for (bool text : {false, true}) {
        CmemStream m;
        m.SetAsciiMode(text);
        // In text mode a blank must part the values, or neighbouring numbers would run together;
        // binary values are written back to back.
        const char* blank = text ? " " : "";
        // 200, 65000 and 4000000000 lie above the signed range of their width, so a reader that
        // mixes up signedness gets a different value.
        m << true << blank << 'x' << blank << (unsigned char)200 << blank << short(-3) << blank
          << (unsigned short)65000 << blank << -123456 << blank << 4000000000u << blank << 7L << blank
          << 9UL << blank << (long long)-1 << blank << (unsigned long long)1 << blank << 1.5f << blank
          << -2.25e100 << blank;
        WriteCountedText(m, "缝线 seam");
        m << "TAGS";
        out.add(text ? "values.text" : "values.bin", corvane::fuzz::SeedOf(text, false, m, 0x3f));
    }
    // Zero bytes, so the input lacks even a form.
    out.add("empty", "");
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    // The form's free bits seed the order of the operations.
    unsigned op = form.extra;
    // An IOException ends the remaining steps and still counts as a normal outcome.
    try {
        // The step limit ends the loop even if the operations never bring the stream to its end.
        for (int step = 0; step < 64 && !s.eof(); ++step) {
            // 7 and 16 share no factor, so 16 steps in a row reach each case once, and 64 steps
            // make four rounds at most. The form only shifts the start: op = 3 runs cases 3, 10,
            // 1, 8 and so on.
            switch ((op + step * 7) % 16) {
                case 0: { bool v; s >> v; break; }
                case 1: { char v; s >> v; break; }
                case 2: { unsigned char v; s >> v; break; }
                case 3: { short v; s >> v; break; }
                case 4: { unsigned short v; s >> v; break; }
                case 5: { int v; s >> v; break; }
                case 6: { unsigned v; s >> v; break; }
                case 7: { long v; s >> v; break; }
                case 8: { unsigned long v; s >> v; break; }
                case 9: { long long v; s >> v; break; }
                case 10: { float v; s >> v; break; }
                case 11: { double v; s >> v; break; }
                case 12: { char buf[9]; s.get_token(buf, sizeof buf); break; }
                case 13: { std::string t; s.read_token(t); break; }
                case 14: { ReadCountedText(s); break; }
                case 15: { char buf[5]; s.read(buf, 4); s.peek(); break; }
            }
        }
    } catch (const IOException&) {
    }
    return 0;
}
