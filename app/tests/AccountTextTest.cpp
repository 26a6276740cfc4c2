#include "app/AccountText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Account {
    std::string name, password;
    int flag, wantFlag;
};

} // namespace

TEST(AccountText, EncodesDigitFormsOfTheDocumentedLengths) {
    EXPECT_EQ(EncryptStr(""), "7");  // the terminator alone
    const std::string upi = EncryptUPI("", "", "");
    EXPECT_EQ(upi.size(), 7u);  // two blanks
    EXPECT_EQ(upi, EncryptStr("  "));
    EXPECT_EQ(EncryptUPI("a", "bc", "d"), EncryptStr("a bc d"));
    const std::string s = EncryptStr("熊abc");  // bytes, UTF-8 ones too
    EXPECT_EQ(s.size(), 3 * std::string("熊abc").size() + 1);
    EXPECT_EQ(s.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(s.front(), '7');  // reversed: the terminator comes first
    EXPECT_NE(EncryptStr("ab"), EncryptStr("ba"));
    EXPECT_EQ(EncryptStr("abc"), EncryptStr("abc"));  // fixed constants, no state between calls
    // The limit of the old buffer: 340 characters, no more.
    EXPECT_EQ(EncryptStr(std::string(340, 'x')).size(), 1021u);
    EXPECT_TRUE(EncryptStr(std::string(341, 'x')).empty());
    EXPECT_TRUE(EncryptUPI(std::string(200, 'a').c_str(), std::string(200, 'b').c_str(), "").empty());
}

TEST(AccountText, NameAndPasswordRoundTrip) {
    const Account cases[] = {
        {"", "", 0, 0},
        {"wang", "secret", 1, 1},
        {"li", "", 7, 1},  // any non-zero flag reads back as 1
        {"", "pw", -3, 1},
        {"设计师", "密码 with blanks", 0, 0},
        {std::string(900, 'n'), std::string(900, 'p'), 1, 1},
    };
    for (const Account& c : cases) {
        std::string code = EncryptNameAndPSW(c.name, c.password, c.flag);
        ASSERT_EQ(code.size(), 3 * (3 + c.password.size() + c.name.size()) + 1) << c.name;
        const std::string reversed(code.rbegin(), code.rend());
        std::string name = "old", password = "old";
        int flag = 5;
        ASSERT_TRUE(DecryptNameAndPSW(name, password, flag, code)) << c.name;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(flag, c.wantFlag);
        EXPECT_EQ(code, reversed);  // the caller's text is left in its unreversed form
    }
    EXPECT_TRUE(EncryptNameAndPSW(std::string(901, 'n'), "", 0).empty());
    EXPECT_TRUE(EncryptNameAndPSW("", std::string(901, 'p'), 0).empty());
}

TEST(AccountText, RejectsCodesWhoseHeaderDoesNotFitTheText) {
    const std::string good = EncryptNameAndPSW("wang", "secret", 1);
    std::string bad[] = {
        "",
        "7",
        good.substr(1),                       // one digit short
        "1" + good,                           // one digit too many
        good.substr(0, good.size() - 3),      // the header counts a character that is not there
        EncryptStr("wang"),                   // another code: its header is text
        std::string(good.size(), '9'),
        good.substr(0, 5) + "x" + good.substr(6),
    };
    for (std::string& text : bad) {
        const std::string before = text;
        std::string name = "keep", password = "keep";
        int flag = 9;
        EXPECT_FALSE(DecryptNameAndPSW(name, password, flag, text)) << before;
        EXPECT_EQ(text, before);
        EXPECT_EQ(name, "keep");
        EXPECT_EQ(password, "keep");
        EXPECT_EQ(flag, 9);
    }
}
