#pragma once
// Where a test finds the source tree and the data folder of its program (tests/data beside its
// sources). The build writes the two paths into one small file per test program, so no other file of
// a test program changes when the tree is checked out elsewhere.
namespace corvane::testing {
const char* SourceDir();
const char* TestDataDir();
} // namespace corvane::testing

#define CORVANE_SOURCE_DIR (::corvane::testing::SourceDir())
#define CORVANE_TEST_DATA (::corvane::testing::TestDataDir())
