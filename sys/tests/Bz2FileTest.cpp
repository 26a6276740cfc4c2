// The bzip2 container file on a disk that is full: every write fails, and nothing of libbz2's state
// (several megabytes a try) is left behind.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

#include "sys/Bz2File.h"

#include "testsupport/Sanitizer.h"
#ifdef CORVANE_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// One save to a full disk (/dev/full answers every write with ENOSPC).
bool SaveToFullDisk(int payload) {
    hemrin::CBz2File out;
    if (!out.OpenWrite("/dev/full", 9)) return false;
    std::string block(1 << 16, 'a');
    for (int i = 0; i < int(block.size()); ++i) block[std::size_t(i)] = char('a' + (i * 7919) % 26);
    bool ok = out.Embed("VER 3\nLED \n", 11) >= 0;
    for (int i = 0; ok && i < payload; ++i) ok = out.Write(block.data(), int(block.size()));
    return out.Close() && ok;
}

}  // namespace

TEST(Bz2File, FullDiskFailsAndLeaksNothing) {
    // A failure while writing (much data) and one while finishing (little data, all in libbz2's buffer).
    for (int payload : {40, 1, 0}) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(SaveToFullDisk(payload));
    }
#ifdef CORVANE_ADDRESS_SANITIZER
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 5; ++i) SaveToFullDisk(1);
    EXPECT_LT(mallinfo2().uordblks, before + (1u << 20));
#endif
}
