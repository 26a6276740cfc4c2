#include "app/AccountText.h"

#include <algorithm>
#include <optional>

namespace {

// Fixed constants of the code (any change breaks every code stored by a peer).
constexpr char kTerminator = '7';
constexpr int kFlagOffset = 13;
constexpr int kPasswordOffset = 29;
constexpr int kNameOffset = 41;
// Digit order inside a group: tens, units, hundreds.
constexpr int kDigitOrder[3] = {1, 2, 0};

int TextRule(unsigned char c, std::size_t pos) { return int((c + 37 * pos + 211) % 1000); }
int AccountRule(unsigned char c, std::size_t pos) { return int((c + 53 * pos + 97) % 1000); }
std::optional<unsigned char> AccountRuleInverse(int value, std::size_t pos) {
    const long long c = ((value - 53 * static_cast<long long>(pos) - 97) % 1000 + 1000) % 1000;
    if (c > 255) return std::nullopt;
    return static_cast<unsigned char>(c);
}

void AppendGroup(std::string& out, int value) {
    const char decimal[3] = {char('0' + value / 100), char('0' + value / 10 % 10), char('0' + value % 10)};
    for (int k : kDigitOrder) out.push_back(decimal[k]);
}

std::optional<int> ReadGroup(const std::string& digits, std::size_t group) {
    const std::size_t at = group * 3;
    if (at + 3 > digits.size()) return std::nullopt;
    char decimal[3];
    for (int i = 0; i < 3; ++i) {
        const char d = digits[at + i];
        if (d < '0' || d > '9') return std::nullopt;
        decimal[kDigitOrder[i]] = d;
    }
    return (decimal[0] - '0') * 100 + (decimal[1] - '0') * 10 + (decimal[2] - '0');
}

std::string Finish(std::string digits) {
    digits.push_back(kTerminator);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::optional<std::string> DecodeField(const std::string& digits, std::size_t firstGroup, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        auto value = ReadGroup(digits, firstGroup + std::size_t(i));
        if (!value) return std::nullopt;
        auto c = AccountRuleInverse(*value, std::size_t(i));
        if (!c) return std::nullopt;
        text.push_back(char(*c));
    }
    return text;
}

} // namespace

std::string EncryptStr(const std::string& text) {
    if (text.size() > kMaxEncryptStrLength) return {};
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) AppendGroup(digits, TextRule(static_cast<unsigned char>(text[i]), i));
    return Finish(std::move(digits));
}

std::string EncryptNameAndPSW(const std::string& name, const std::string& password, int flag) {
    if (name.size() > kMaxAccountFieldLength || password.size() > kMaxAccountFieldLength) return {};
    std::string digits;
    AppendGroup(digits, (flag ? 1 : 0) + kFlagOffset);
    AppendGroup(digits, int(password.size()) + kPasswordOffset);
    AppendGroup(digits, int(name.size()) + kNameOffset);
    for (std::size_t i = 0; i < password.size(); ++i) AppendGroup(digits, AccountRule(static_cast<unsigned char>(password[i]), i));
    for (std::size_t i = 0; i < name.size(); ++i) AppendGroup(digits, AccountRule(static_cast<unsigned char>(name[i]), i));
    return Finish(std::move(digits));
}

bool DecryptNameAndPSW(std::string& name, std::string& password, int& flag, std::string& text) {
    std::string digits(text.rbegin(), text.rend());
    auto flagValue = ReadGroup(digits, 0);
    auto passwordGroup = ReadGroup(digits, 1);
    auto nameGroup = ReadGroup(digits, 2);
    if (!flagValue || !passwordGroup || !nameGroup) return false;
    const int p = *passwordGroup - kPasswordOffset;
    const int m = *nameGroup - kNameOffset;
    const int f = *flagValue - kFlagOffset;
    // The header must describe exactly the text it heads.
    if (p < 0 || m < 0 || (f != 0 && f != 1) || std::size_t(p) > kMaxAccountFieldLength ||
        std::size_t(m) > kMaxAccountFieldLength || digits.size() != 3 * std::size_t(3 + p + m) + 1 ||
        digits.back() != kTerminator)
        return false;
    auto pw = DecodeField(digits, 3, p);
    auto nm = DecodeField(digits, 3 + std::size_t(p), m);
    if (!pw || !nm) return false;
    password = std::move(*pw);
    name = std::move(*nm);
    flag = f;
    text = std::move(digits);
    return true;
}

std::string EncryptUPI(const char* first, const char* second, const char* third) {
    std::string joined = std::string(first ? first : "") + " " + (second ? second : "") + " " + (third ? third : "");
    return EncryptStr(joined);
}
