#include "platform/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

TEST(CString, ConstructionLengthAndConversion) {
    CString e;
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.GetLength(), 0);
    EXPECT_STREQ(static_cast<const char*>(e), "");
    CString n(static_cast<const char*>(nullptr));
    EXPECT_TRUE(n.IsEmpty());
    CString a("abc");
    EXPECT_EQ(a.GetLength(), 3);
    EXPECT_EQ(std::strcmp(a, "abc"), 0);
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString("abcdef", 2), "ab");
    // Lengths are bytes: a Chinese character is 3 bytes of UTF-8.
    CString zh("确定");
    EXPECT_EQ(zh.GetLength(), 6);
}

TEST(CString, ComparisonsAreExactAndByteWise) {
    CString a("abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != "ABC");
    EXPECT_TRUE(a == CString("abc"));
    EXPECT_EQ(a.Compare("abc"), 0);
    EXPECT_LT(a.Compare("abd"), 0);
    EXPECT_GT(a.Compare("ab"), 0);
    EXPECT_EQ(a.CompareNoCase("ABC"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("b") > "a");
    std::map<CString, int> m{{CString("b"), 2}, {CString("a"), 1}};
    EXPECT_EQ(m.begin()->second, 1);
}

TEST(CString, Concatenation) {
    CString a("ab");
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ("x" + a, "xab");
    EXPECT_EQ(a + 'c', "abc");
    EXPECT_EQ('c' + a, "cab");
    EXPECT_EQ(a + a, "abab");
    a += "c";
    a += 'd';
    a += CString("e");
    EXPECT_EQ(a, "abcde");
}

TEST(CString, Format) {
    CString s;
    s.Format("%d-%d-%d", 2024, 1, 5);
    EXPECT_EQ(s, "2024-1-5");
    s.Format("%.2f", 3.14159);
    EXPECT_EQ(s, "3.14");
    s.AppendFormat("|%s", "x");
    EXPECT_EQ(s, "3.14|x");
    std::string big(1000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 1002);
}

TEST(CString, Substrings) {
    CString s("C:\\a\\b.wy");
    EXPECT_EQ(s.Left(2), "C:");
    EXPECT_EQ(s.Right(2), "wy");
    EXPECT_EQ(s.Mid(3), "a\\b.wy");
    EXPECT_EQ(s.Mid(3, 1), "a");
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Right(100), s);
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(2, 0), "");
    EXPECT_EQ(s.ReverseFind('\\'), 4);
    EXPECT_EQ(s.Mid(s.ReverseFind('\\') + 1), "b.wy");
    EXPECT_EQ(s.Find('.'), 6);
    EXPECT_EQ(s.Find("\\b"), 4);
    EXPECT_EQ(s.Find('a', 4), -1);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find('C', 100), -1);
    EXPECT_EQ(s.FindOneOf("./"), 6);
    EXPECT_EQ(CString("abc").ReverseFind('z'), -1);
}

TEST(CString, CaseReplaceTrim) {
    CString s("AbC.OBJ 确定");
    s.MakeLower();
    EXPECT_EQ(s, "abc.obj 确定");
    s.MakeUpper();
    EXPECT_EQ(s, "ABC.OBJ 确定");
    CString r("a b c");
    EXPECT_EQ(r.Replace(' ', '_'), 2);
    EXPECT_EQ(r, "a_b_c");
    EXPECT_EQ(r.Replace("_b_", "--"), 1);
    EXPECT_EQ(r, "a--c");
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Remove('-'), 2);
    EXPECT_EQ(r, "ac");
    CString t(" \t\n x y \r\n");
    t.TrimLeft();
    EXPECT_EQ(t, "x y \r\n");
    t.TrimRight();
    EXPECT_EQ(t, "x y");
    CString u("xxaxx");
    u.Trim('x');
    EXPECT_EQ(u, "a");
    CString all("   ");
    all.Trim();
    EXPECT_TRUE(all.IsEmpty());
}

TEST(CString, InsertDeleteTokenize) {
    CString s("ace");
    s.Insert(1, 'b');
    s.Insert(3, "d");
    EXPECT_EQ(s, "abcde");
    s.Insert(100, "!");
    EXPECT_EQ(s, "abcde!");
    s.Delete(5);
    s.Delete(0, 2);
    EXPECT_EQ(s, "cde");
    CString line("a, b,,c");
    int pos = 0;
    EXPECT_EQ(line.Tokenize(", ", pos), "a");
    EXPECT_EQ(line.Tokenize(", ", pos), "b");
    EXPECT_EQ(line.Tokenize(", ", pos), "c");
    EXPECT_EQ(line.Tokenize(", ", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CString, GetBufferAndRelease) {
    CString s("ab");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);
    p = s.GetBufferSetLength(3);
    p[0] = 'J';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "Jel");
}
