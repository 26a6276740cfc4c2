#include "qorb/DiskText.h"

#include <string>

#include "platform/TextEncoding.h"
#include "qorb/Stream.h"

namespace qorb {

std::string ToDisk(std::string_view text) { return platform::ToGB18030(text); }

String FromDisk(std::string_view bytes) { return String(platform::FromGB18030(bytes)); }

std::uint32_t DiskLength(std::string_view text) {
    if (platform::IsAscii(text)) return std::uint32_t(text.size());
    return std::uint32_t(platform::ToGB18030(text).size());
}

void WriteDiskBytes(CStreamBaseO& s, std::string_view text) {
    if (platform::IsAscii(text)) {
        s.write(text.data(), unsigned(text.size()));
        return;
    }
    std::string disk = platform::ToGB18030(text);
    s.write(disk.data(), unsigned(disk.size()));
}

String ReadDiskBytes(CStreamBaseI& s, std::uint64_t count) {
    s.require(count, "text");
    // From a source of unknown size the count passes require(): the bytes are taken as they arrive.
    std::string bytes;
    if (!ReadBlock(s, bytes, count)) s.throw_exception("unexpected end of stream while reading a text");
    return FromDisk(bytes);
}

void WriteCountedText(CStreamBaseO& s, std::string_view text) {
    std::string disk = platform::IsAscii(text) ? std::string(text) : platform::ToGB18030(text);
    if (disk.size() > 0xFFFFFFFFu) s.throw_exception("text too long for the stream's 4-byte length");
    s << static_cast<unsigned long>(disk.size());
    if (s.ascii()) s << " ";
    s.write(disk.data(), unsigned(disk.size()));
}

String ReadCountedText(CStreamBaseI& s) {
    unsigned long n = 0;
    s >> n;
    return ReadDiskBytes(s, n);
}

namespace {

// Whether the disk bytes read back as one token (blanks and line ends being the readers' delimiters).
bool ReadsAsToken(std::string_view disk) {
    return !disk.empty() && disk.front() != '"' && disk.find_first_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace

void WriteTextValue(CStreamBaseO& s, std::string_view text) {
    if (!s.ascii()) {
        WriteCountedText(s, text);
        return;
    }
    const std::string disk = ToDisk(text);
    if (ReadsAsToken(disk)) {
        s.write(disk.data(), unsigned(disk.size()));
        return;
    }
    std::string quoted = "\"";
    for (char c : disk) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    s.write(quoted.data(), unsigned(quoted.size()));
}

String ReadTextValue(CStreamBaseI& s) {
    if (!s.ascii()) return ReadCountedText(s);
    std::string token;
    if (!s.read_text_token(token)) s.throw_exception("unexpected end of stream while reading a text");
    return FromDisk(token);
}

}  // namespace qorb
