#pragma once
// Texts on disk: in memory a text is UTF-8, in every file of our formats its bytes are GB18030. This is the one pair of
// helpers that turns a text into its disk bytes and back; every record that writes a text, and every
// record that writes "a length followed by the text", goes through it, so that the length is that of
// the bytes on disk (a Chinese character is 3 bytes in UTF-8 but 2 or 4 in GB18030).
#include <cstdint>
#include <string>
#include <string_view>

#include "qorb/String.h"

namespace qorb {

class CStreamBaseO;
class CStreamBaseI;

// UTF-8 text -> its GB18030 bytes (ASCII unchanged; a malformed UTF-8 byte becomes '?').
std::string ToDisk(std::string_view text);
// GB18030 bytes -> UTF-8 text (ASCII unchanged; a malformed sequence becomes U+FFFD).
String FromDisk(std::string_view bytes);
inline String FromDisk(const char* bytes, std::size_t count) { return FromDisk(std::string_view(bytes, count)); }

// Byte length of the text on disk: the length that length-prefixed records write.
std::uint32_t DiskLength(std::string_view text);

// The disk bytes of the text through the raw write (no length, no terminator), in either mode.
void WriteDiskBytes(CStreamBaseO& s, std::string_view text);
// Exactly count raw bytes (read()), as a text; IOException when fewer remain. The reader's half of
// records such as LAYT, TXNM and C2DText that read "exactly n raw bytes". From a source that cannot
// tell its size the bytes are gathered as they arrive, never asked for at once.
String ReadDiskBytes(CStreamBaseI& s, std::uint64_t count);

// The length-prefixed form (the binary form of qorb::String): DiskLength as unsigned long through
// operator<< (4 bytes in binary; in text mode decimal followed by one blank), then the disk bytes.
void WriteCountedText(CStreamBaseO& s, std::string_view text);
// Reads that form back: the length through operator>>(unsigned long), checked against what remains,
// then exactly that many raw bytes.
String ReadCountedText(CStreamBaseI& s);

// A text as a value of a record that gives no length for it, read back whole in either mode. Binary:
// the length-prefixed form. Text: the disk bytes as they stand when they read back as one token, else
// (empty, holding a blank or a line end, or starting with '"') in quotes, '"' and '\' inside preceded
// by '\' (CStreamBaseI::read_text_token). qorb::String's own text form is the bare token, which loses
// such texts.
void WriteTextValue(CStreamBaseO& s, std::string_view text);
String ReadTextValue(CStreamBaseI& s);

}  // namespace qorb
