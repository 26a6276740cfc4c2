// Text encoding at the file boundary: GB18030 and UTF-8 both ways, strict and lenient, and the
// counted disk texts of the records.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "platform/TextEncoding.h"
#include "qorb/DiskText.h"

#include <string>

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    const char* texts[] = {"plain ascii", "缝份 领口 熊", "€ 𝄞 ÿ", ""};
    int i = 0;
    for (const char* t : texts) {
        out.add("utf8." + std::to_string(i), std::string(1, '\0') + t);
        out.add("gb." + std::to_string(i), std::string(1, '\1') + ToDisk(t));
        CmemStream m;
        WriteCountedText(m, t);
        out.add("counted." + std::to_string(i++), corvane::fuzz::SeedOf(false, false, m, 1));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string out;
    if (platform::IsValidUtf8(bytes)) {
        // Every well-formed text survives the trip to the disk and back.
        if (!platform::Utf8ToGB18030(bytes, out)) __builtin_trap();
        std::string back;
        if (!platform::GB18030ToUtf8(out, back) || back != bytes) __builtin_trap();
    }
    platform::GB18030ToUtf8(bytes, out);
    std::string lenient = platform::FromGB18030(bytes);
    if (!platform::IsValidUtf8(lenient)) __builtin_trap();
    platform::ToGB18030(bytes);
    DiskLength(bytes);
    if (data[0] & 4) {
        CmemStream s;
        s.write(bytes.data(), unsigned(bytes.size()));
        try {
            ReadCountedText(s);
        } catch (const IOException&) {
        }
    }
    return 0;
}
