// The damaged-record rule over the piece's records: a record whose stream ends before its end tag marks
// the stream damaged; a whole record does not, in text and in binary form.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/piece/Annotations.h"
#include "core/piece/CWrinkle.h"
#include "core/piece/LineRecords.h"
#include "qorb/Stream.h"

using namespace qorb;

namespace {

struct Reader {
    const char* name;
    std::function<void(CStreamBaseO&)> save;
    std::function<void(CStreamBaseI&, bool)> load;  // the result is each record's own; only the flag counts
};

template <class T>
Reader Of(const char* name) {
    return {name, [](CStreamBaseO& os) { T().SaveV100(os); },
            [](CStreamBaseI& is, bool sep) { T().LoadWY(is, 3.0f, CString(), sep); }};
}

}  // namespace

TEST(DamagedRecord, EndOfStreamBeforeTheEndTagMarksTheStream) {
    const Reader readers[] = {Of<CMarkPoint>("mark point"), Of<CNotch2D>("2D notch"),
                              Of<_ButtonHole>("button hole"), Of<CNotch3D>("3D notch"), Of<CWrinkle>("wrinkle"),
                              Of<CLineArray2D>("2D lines"), Of<_FacePointInfo>("face points")};
    for (const Reader& r : readers) {
        for (bool text : {true, false}) {
            SCOPED_TRACE(testing::Message() << r.name << (text ? " text" : " binary"));
            CmemStream whole;
            whole.SetAsciiMode(text);
            r.save(whole);
            const std::string bytes(reinterpret_cast<const char*>(whole.data()), whole.size());
            ASSERT_GT(bytes.size(), 5u);
            // Where the end tag ends: some writers put a newline after it, some do not.
            const std::size_t tagEnd = bytes.back() == '\n' ? bytes.size() - 1 : bytes.size();
            // Whole, and without the end tag's own newline: not damaged.
            for (std::size_t length : {bytes.size(), tagEnd}) {
                CmemStream s;
                s.SetAsciiMode(text);
                s.write(bytes.data(), unsigned(length));
                r.load(s, !text);
                EXPECT_FALSE(s.damaged()) << length;
            }
            // Without the end tag: damaged.
            CmemStream cut;
            cut.SetAsciiMode(text);
            cut.write(bytes.data(), unsigned(tagEnd - 4));
            r.load(cut, !text);
            EXPECT_TRUE(cut.damaged());
        }
    }
}
