#include "qorb/cvector.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "qorb/Pnt.h"

using qorb::cvector;
using qorb::Pnt3;

namespace {

cvector<int> Ints(std::initializer_list<int> v) {
    cvector<int> r;
    for (int i : v) r.push_back(i);
    return r;
}

std::vector<int> Items(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// Counts what the vector does to its elements.
struct Counted {
    static int ctors, copies, assigns, dtors;
    static void Reset() { ctors = copies = assigns = dtors = 0; }
    int v = 0;
    Counted() { ++ctors; }
    Counted(const Counted& o) : v(o.v) { ++copies; }
    Counted& operator=(const Counted& o) { v = o.v; ++assigns; return *this; }
    ~Counted() { ++dtors; }
};
int Counted::ctors, Counted::copies, Counted::assigns, Counted::dtors;

// Its default constructor fails once armed, as an allocation failure would.
struct Failing {
    static int allowed;  // constructions left before the next one fails; -1 = never fail
    int v = 7;
    Failing() {
        if (allowed == 0) throw std::bad_alloc();
        if (allowed > 0) --allowed;
    }
};
int Failing::allowed = -1;

} // namespace

TEST(Cvector, GrowthCapacities) {
    cvector<int> v;
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), nullptr);
    unsigned expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        v.push_back(i);
        EXPECT_EQ(v.capacity(), expected[i]) << "after push " << i + 1;
    }
    v.reserve(10);  // below the capacity: nothing happens
    EXPECT_EQ(v.capacity(), 16u);
    v.reserve(17);
    EXPECT_EQ(v.capacity(), 17u);
    EXPECT_EQ(v.size(), 9u);
    EXPECT_EQ(Items(v), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    cvector<double> filled(4, -1.0);
    EXPECT_EQ(filled.size(), 4u);
    EXPECT_EQ(filled.capacity(), 4u);
    for (double d : filled) EXPECT_EQ(d, -1.0);
}

TEST(Cvector, ResizeShowsStaleSlotsAgain) {
    cvector<Pnt3> v;
    v.resize(5);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v.capacity(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(v[i].x, 0);
        EXPECT_EQ(v[i].z, 0);
        v[i].Set(i, i, i);
    }
    v.resize(2);
    v.resize(5);  // within the capacity: the old points come back, not zero points
    for (int i = 2; i < 5; ++i) EXPECT_EQ(v[i].x, i);

    // With a fill value only the new slots are written, also when the storage has to grow.
    cvector<double> d;
    d.resize(3, 1.5);
    d.resize(6, -1.0);
    EXPECT_EQ(d.capacity(), 6u);
    EXPECT_EQ(d[2], 1.5);
    EXPECT_EQ(d[3], -1.0);
    EXPECT_EQ(d[5], -1.0);
    d.resize(2, 9.0);
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1], 1.5);
    d.resize(4, d[0]);  // the fill value may come from the vector itself
    EXPECT_EQ(d[3], 1.5);
    d.resize(40, d[0]);  // ... also when the storage moves
    EXPECT_EQ(d[39], 1.5);
}

TEST(Cvector, AssignmentCapacityRules) {
    cvector<int> big;
    big.reserve(10);
    cvector<int> three = Ints({1, 2, 3});
    big = three;
    EXPECT_EQ(big.capacity(), 10u);
    EXPECT_EQ(Items(big), (std::vector<int>{1, 2, 3}));

    cvector<int> small = Ints({9});  // capacity 2
    cvector<int> five = Ints({1, 2, 3, 4, 5});
    small = five;
    EXPECT_EQ(small.capacity(), 5u);
    EXPECT_EQ(Items(small), Items(five));

    cvector<int> empty;
    big = empty;  // an assignment from an empty vector frees the storage
    EXPECT_EQ(big.begin(), nullptr);
    EXPECT_EQ(big.capacity(), 0u);
    EXPECT_EQ(big.size(), 0u);

    cvector<int> copy(five);
    EXPECT_EQ(copy.capacity(), 5u);
    const cvector<int>& same = copy;
    copy = same;  // self-assignment keeps everything
    EXPECT_EQ(Items(copy), Items(five));

    copy.resetsize();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.capacity(), 5u);
}

TEST(Cvector, EraseAndPopLeaveStaleSlots) {
    cvector<int> v = Ints({10, 20, 30});
    v.erase(v.begin());
    EXPECT_EQ(Items(v), (std::vector<int>{20, 30}));
    v.resize(3);
    EXPECT_EQ(v[2], 30);  // the old third element stays beyond the size

    v.erase(v.begin() + 2);  // the last one: only the size drops
    EXPECT_EQ(Items(v), (std::vector<int>{20, 30}));

    cvector<int> r = Ints({1, 2, 3, 4, 5, 6});
    r.erase(r.begin() + 1, r.begin() + 3);
    EXPECT_EQ(Items(r), (std::vector<int>{1, 4, 5, 6}));
    r.erase(r.begin(), r.begin());
    EXPECT_EQ(r.size(), 4u);
    r.pop_front();
    r.pop_back();
    EXPECT_EQ(Items(r), (std::vector<int>{4, 5}));
    EXPECT_EQ(r.capacity(), 8u);  // shrinking never gives memory back

    cvector<int> none;
    none.erase(none.begin());
    none.pop_back();
    none.pop_front();
    EXPECT_TRUE(none.empty());
}

TEST(Cvector, InsertOneAndRange) {
    cvector<int> v = Ints({1, 2, 3, 4});
    ASSERT_EQ(v.capacity(), 4u);
    v.insert(v.begin(), 0);  // a full vector grows by exactly one slot
    EXPECT_EQ(v.size(), 5u);
    EXPECT_EQ(v.capacity(), 5u);
    EXPECT_EQ(Items(v), (std::vector<int>{0, 1, 2, 3, 4}));
    v.insert(v.begin() + 4, 9);
    EXPECT_EQ(Items(v), (std::vector<int>{0, 1, 2, 3, 9, 4}));
    v.insert(v.end(), 5);  // at the end it appends
    EXPECT_EQ(v.back(), 5);

    cvector<int> e;
    e.insert(e.begin(), 7);
    EXPECT_EQ(Items(e), (std::vector<int>{7}));

    int extra[] = {7, 8};
    cvector<int> r = Ints({1, 2, 3});  // capacity 4: must grow to exactly 5
    r.insert(r.begin() + 1, extra, extra + 2);
    EXPECT_EQ(Items(r), (std::vector<int>{1, 7, 8, 2, 3}));
    EXPECT_EQ(r.capacity(), 5u);
    r.insert(r.end(), extra, extra + 1);
    EXPECT_EQ(Items(r), (std::vector<int>{1, 7, 8, 2, 3, 7}));
    EXPECT_EQ(r.capacity(), 6u);

    cvector<int> big;
    big.reserve(20);
    big.push_back(1);
    big.insert(big.begin(), extra, extra + 2);  // room enough: the capacity stays
    EXPECT_EQ(big.capacity(), 20u);
    EXPECT_EQ(Items(big), (std::vector<int>{7, 8, 1}));
}

// An element of the same vector as argument must survive the storage moving or shifting.
TEST(Cvector, ArgumentFromTheSameVector) {
    cvector<std::string> s;
    s.push_back(std::string(40, 'a'));
    s.push_back(std::string(40, 'b'));
    ASSERT_EQ(s.capacity(), 2u);
    s.push_back(s[0]);  // reallocates while the argument lives in the old storage
    EXPECT_EQ(s[2], std::string(40, 'a'));

    s.insert(s.begin(), s[2]);  // the shift overwrites the slot the argument refers to
    EXPECT_EQ(s[0], std::string(40, 'a'));
    EXPECT_EQ(s[1], std::string(40, 'a'));
    EXPECT_EQ(s[2], std::string(40, 'b'));
    EXPECT_EQ(s[3], std::string(40, 'a'));

    cvector<Pnt3> loop;
    loop.push_back(Pnt3(1, 2, 3));
    loop.push_back(Pnt3(4, 5, 6));
    loop.push_back(loop.front());  // closing a loop
    EXPECT_EQ(loop.back().z, 3);

    cvector<int> r = Ints({1, 2, 3});
    r.insert(r.begin() + 1, r.begin(), r.end());
    EXPECT_EQ(Items(r), (std::vector<int>{1, 1, 2, 3, 2, 3}));
}

TEST(Cvector, AtSecure) {
    cvector<int> v = Ints({4, 5});
    EXPECT_EQ(v.at_secure(1), 5);
    try {
        v.at_secure(2);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    const cvector<int> empty;
    EXPECT_THROW(empty.at_secure(0), std::out_of_range);
}

TEST(Cvector, ElementLifetimes) {
    Counted::Reset();
    {
        cvector<Counted> v;
        v.reserve(4);
        EXPECT_EQ(Counted::ctors, 4);
        v.resize(1);
        Counted::Reset();
        v.reserve(8);
        EXPECT_EQ(Counted::ctors, 8);
        EXPECT_EQ(Counted::assigns, 1);
        EXPECT_EQ(Counted::dtors, 4);
        EXPECT_EQ(Counted::copies, 0);

        // Changing the size constructs and destroys nothing.
        Counted::Reset();
        v.resize(6);
        v.erase(v.begin());
        v.pop_back();
        v.pop_front();
        v.resetsize();
        EXPECT_EQ(Counted::ctors + Counted::dtors + Counted::copies, 0);
        Counted::Reset();
    }
    EXPECT_EQ(Counted::dtors, 8);  // the release destroys the whole capacity
}

TEST(Cvector, OwningElementsAreDeepCopies) {
    cvector<cvector<int>> a;
    a.push_back(Ints({1, 2}));
    a.push_back(Ints({3}));
    a.push_back(Ints({4, 5, 6}));  // growth carries the inner lists over
    cvector<cvector<int>> b(a);
    b[0].push_back(99);
    b[2].clear();
    EXPECT_EQ(Items(a[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(Items(a[2]), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(b[0].size(), 3u);

    a = b;
    a[0][0] = -1;
    EXPECT_EQ(b[0][0], 1);
    a.insert(a.begin(), a[1]);
    EXPECT_EQ(Items(a[0]), (std::vector<int>{3}));
    a.erase(a.begin(), a.begin() + 2);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(Items(a[0]), (std::vector<int>{3}));

    cvector<cvector<int>> moved(std::move(a));
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.begin(), nullptr);
    EXPECT_EQ(moved.size(), 2u);
}

TEST(Cvector, FailedGrowthLeavesVectorAsBefore) {
    cvector<Failing> v;
    v.reserve(3);
    v.resize(2);
    v[0].v = 1;
    v[1].v = 2;
    Failing* before = v.begin();

    Failing::allowed = 5;  // the sixth of the eight new slots fails
    EXPECT_THROW(v.reserve(8), std::bad_alloc);
    Failing::allowed = 3;
    EXPECT_THROW(v.resize(10), std::bad_alloc);
    Failing::allowed = -1;

    EXPECT_EQ(v.begin(), before);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v.capacity(), 3u);
    EXPECT_EQ(v[0].v, 1);
    EXPECT_EQ(v[1].v, 2);
}
