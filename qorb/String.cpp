#include "qorb/String.h"

#include <string>

#include "qorb/DiskText.h"
#include "qorb/Stream.h"

namespace qorb {

CStreamBaseO& operator<<(CStreamBaseO& s, const String& text) {
    if (s.ascii()) {
        WriteDiskBytes(s, text.view());
    } else {
        WriteCountedText(s, text.view());
    }
    return s;
}

CStreamBaseI& operator>>(CStreamBaseI& s, String& text) {
    if (s.ascii()) {
        // One token; the original's 1024-byte buffer would cut a longer one, we keep it.
        std::string token;
        if (!s.read_token(token)) s.throw_exception("unexpected end of stream while reading a string");
        text = FromDisk(token);
    } else {
        text = ReadCountedText(s);
    }
    return s;
}

}  // namespace qorb
