#pragma once
// The account-text digit codes of the program, exported by name for programs that load it. The code
// hides a text from a casual look only: anyone can turn it back, so it must never keep a password
// safe (use the desktop's keyring or a proper hash for that). Characters are the bytes of the text.
#include <string>

// The names are exported unmangled for the programs that load them; those are C++ and share the string
// type, so clang's warning about C callers does not apply.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

// The digit code of a text of at most kMaxEncryptStrLength bytes (3 digits a byte and a final
// digit); empty when the text is longer.
extern "C" std::string EncryptStr(const std::string& text);
// The digit code of a name, a password and a flag (1 for any non-zero flag); empty when the name or
// the password is longer than kMaxAccountFieldLength bytes.
extern "C" std::string EncryptNameAndPSW(const std::string& name, const std::string& password, int flag);
// Reads a code of EncryptNameAndPSW back. As the callers expect, the code is left reversed in `text`
// (the unreversed digit form) when it could be read. False, with nothing changed, when the text is
// not such a code: wrong digits, lengths in its header that do not fit its size, or bytes that no
// encoder writes.
extern "C" bool DecryptNameAndPSW(std::string& name, std::string& password, int& flag, std::string& text);
// EncryptStr of "first second third"; empty when that joined text is too long.
extern "C" std::string EncryptUPI(const char* first, const char* second, const char* third);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

constexpr std::size_t kMaxEncryptStrLength = 340;
constexpr std::size_t kMaxAccountFieldLength = 900;
