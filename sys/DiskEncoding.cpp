#include "sys/DiskEncoding.h"

#include "platform/TextEncoding.h"

namespace hemrin {

bool IsCleanUtf8(std::string_view s) {
    return s.find('\0') == std::string_view::npos && platform::IsValidUtf8(s);
}

bool DiskToUtf8(std::string_view bytes, std::string& text) {
    // GBK text is almost never well-formed UTF-8, so a file that is must come from a UTF-8 editor.
    if (platform::IsValidUtf8(bytes)) {
        text.assign(bytes);
        return true;
    }
    return platform::GB18030ToUtf8(bytes, text);
}

bool Utf8ToDisk(std::string_view text, std::string& bytes) {
    if (!IsCleanUtf8(text)) return false;
    return platform::Utf8ToGB18030(text, bytes);
}

} // namespace hemrin
