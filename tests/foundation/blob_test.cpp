#include <foundation/memory/blob.h>
#include <foundation/memory/shared_handle.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

Blob blob_of(std::string const& bytes)
{
    return Blob(static_cast<std::int32_t>(bytes.size()), bytes.data());
}

std::string bytes_of(Blob const& blob)
{
    return std::string(reinterpret_cast<char const*>(blob.data()), static_cast<std::size_t>(blob.length()));
}

TEST(Blob, EmptyAndSizedBlobs)
{
    Blob empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(Blob::compare(empty, Blob()), 0);

    EXPECT_EQ(bytes_of(Blob(3)), std::string(3, '\0'));
    EXPECT_EQ(Blob(-5).length(), 0);
    EXPECT_EQ(bytes_of(blob_of("abc")), "abc");
}

TEST(Blob, CompareOrdersByLengthFirst)
{
    Blob const ones = blob_of("\xFF\xFF");
    Blob const zeros = blob_of(std::string(3, '\0'));
    EXPECT_LT(Blob::compare(ones, zeros), 0);
    EXPECT_GT(Blob::compare(zeros, ones), 0);
    EXPECT_LT(Blob::compare(blob_of("abc"), blob_of("abd")), 0);
    EXPECT_EQ(Blob::compare(blob_of("abc"), blob_of("abc")), 0);
    EXPECT_TRUE(blob_of("abc") == blob_of("abc"));
    // A slice compares by its own view, not by its block.
    EXPECT_EQ(Blob::slice(blob_of("xabcx"), 1, 3), blob_of("abc"));
}

TEST(Blob, CopiesShareUntilOneIsWritten)
{
    Blob a = blob_of("hello");
    Blob b = a;
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a.share_count(), 2);

    b.writable_data()[0] = 'j';
    EXPECT_EQ(bytes_of(a), "hello");
    EXPECT_EQ(bytes_of(b), "jello");
    EXPECT_EQ(a.share_count(), 1);
    EXPECT_EQ(b.share_count(), 1);
}

TEST(Blob, WritingAnUnsharedBlobCopiesNothing)
{
    Blob a = blob_of("abc");
    std::uint8_t* first = a.writable_data();
    EXPECT_EQ(a.writable_data(), first);
    EXPECT_EQ(a.data(), first);
}

TEST(Blob, AssignmentReleasesTheOldBlock)
{
    Blob a = blob_of("one");
    Blob b = blob_of("two");
    Blob keep_b = b;
    b = a;
    EXPECT_EQ(bytes_of(b), "one");
    EXPECT_EQ(a.share_count(), 2);
    EXPECT_EQ(keep_b.share_count(), 1);

    // Assigning a Blob to itself, or to a copy of itself, keeps the block alive.
    Blob& same = a;
    a = same;
    a = b;
    EXPECT_EQ(bytes_of(a), "one");
    EXPECT_EQ(a.share_count(), 2);
}

TEST(Blob, SlicesAreViewsOntoTheSameBlock)
{
    Blob const whole = blob_of("0123456789");
    Blob middle = Blob::slice(whole, 2, 5);
    EXPECT_EQ(bytes_of(middle), "23456");
    EXPECT_EQ(middle.data(), whole.data() + 2);
    EXPECT_EQ(whole.share_count(), 2);

    Blob inner = Blob::slice(middle, 1, 2);
    EXPECT_EQ(bytes_of(inner), "34");

    // Writing a slice copies just its view.
    inner.writable_data()[0] = 'x';
    EXPECT_EQ(bytes_of(inner), "x4");
    EXPECT_EQ(inner.share_count(), 1);
    EXPECT_EQ(bytes_of(whole), "0123456789");

    // A slice reaching past its source is cut to the source's view.
    EXPECT_EQ(bytes_of(Blob::slice(middle, 3, 100)), "56");
    EXPECT_EQ(Blob::slice(middle, 50, 2).length(), 0);
    EXPECT_EQ(bytes_of(Blob::slice(middle, -1, 2)), "23");
}

TEST(Blob, FillWritesThroughACopy)
{
    Blob a = blob_of("abcd");
    Blob b = Blob::slice(a, 1, 2);
    b.fill('z');
    EXPECT_EQ(bytes_of(b), "zz");
    EXPECT_EQ(bytes_of(a), "abcd");
}

TEST(Blob, CopyFromStopsAtTheEndOfTheView)
{
    struct Case {
        std::int32_t position;
        char const* source;
        std::int32_t copied;
        char const* result;
    } const cases[] = {
        { 0, "xy", 2, "xy----" },
        { 4, "xyz", 2, "----xy" }, // only length - position bytes
        { 5, "xyz", 1, "-----x" },
        { 6, "xyz", 0, "------" }, // at the end
        { 9, "xyz", 0, "------" }, // beyond the end: nothing, not a negative count
        { -1, "xyz", 0, "------" },
        { 2, "", 0, "------" },
    };
    for (auto const& c : cases) {
        Blob target = blob_of("------");
        EXPECT_EQ(target.copy_from(c.position, blob_of(c.source)), c.copied) << c.position;
        EXPECT_EQ(bytes_of(target), c.result) << c.position;
    }
}

TEST(Blob, CopyFromAnOverlappingView)
{
    Blob a = blob_of("abcdef");
    Blob shifted = a;
    EXPECT_EQ(shifted.copy_from(1, a), 5);
    EXPECT_EQ(bytes_of(shifted), "aabcde");
    EXPECT_EQ(bytes_of(a), "abcdef");

    Blob self = blob_of("abcdef");
    EXPECT_EQ(self.copy_from(2, Blob::slice(self, 0, 3)), 3);
    EXPECT_EQ(bytes_of(self), "ababcf");
}

TEST(Blob, CopiesMadeAndDroppedOnManyThreads)
{
    Blob const shared = blob_of("payload");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                Blob copy = shared;
                Blob slice = Blob::slice(copy, 1, 3);
                (void)slice;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.share_count(), 1);
}

struct Tracked {
    explicit Tracked(int& deaths) : deaths(deaths) { }
    ~Tracked() { ++deaths; }
    int& deaths;
};

TEST(SharedHandle, LastCopyDeletesTheObjectOnce)
{
    int deaths = 0;
    {
        SharedHandle<Tracked> a(new Tracked(deaths));
        {
            SharedHandle<Tracked> b = a;
            SharedHandle<Tracked> c;
            c = b;
            EXPECT_EQ(a.share_count(), 3);
            EXPECT_EQ(c.get(), a.get());
        }
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(a.share_count(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SharedHandle, AssignmentReleasesWhatWasHeld)
{
    int first_deaths = 0, second_deaths = 0;
    SharedHandle<Tracked> a(std::make_unique<Tracked>(first_deaths));
    SharedHandle<Tracked> b(std::make_unique<Tracked>(second_deaths));
    a = b;
    EXPECT_EQ(first_deaths, 1);
    EXPECT_EQ(second_deaths, 0);
    SharedHandle<Tracked>& same = a;
    a = same;
    EXPECT_EQ(second_deaths, 0);
    EXPECT_EQ(b.share_count(), 2);
}

TEST(SharedHandle, NullObjectStillCounts)
{
    SharedHandle<Tracked> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.share_count(), 1);
    {
        SharedHandle<Tracked> copy = empty;
        EXPECT_EQ(empty.share_count(), 2);
        SharedHandle<Tracked> another;
        another = empty;
        EXPECT_EQ(empty.share_count(), 3);
    }
    // The copies gave their shares back, so the count is the empty handle's alone again.
    EXPECT_EQ(empty.share_count(), 1);

    int deaths = 0;
    SharedHandle<Tracked> full(std::make_unique<Tracked>(deaths));
    SharedHandle<Tracked> copy = empty;
    copy = full;
    EXPECT_EQ(empty.share_count(), 1);
    EXPECT_EQ(full.share_count(), 2);
    empty = full;
    EXPECT_EQ(full.share_count(), 3);
    EXPECT_EQ(deaths, 0);
}

} // namespace
