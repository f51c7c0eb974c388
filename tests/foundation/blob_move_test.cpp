#include <foundation/memory/blob.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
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

// Everything a Blob offers still works on one that holds no block.
void expect_usable_empty(Blob& blob)
{
    EXPECT_EQ(blob.length(), 0);
    EXPECT_TRUE(blob.is_empty());
    ASSERT_NE(blob.data(), nullptr);
    EXPECT_EQ(blob.share_count(), 1);
    EXPECT_EQ(blob.writable_data(), blob.writable_data());
    EXPECT_EQ(Blob::compare(blob, Blob()), 0);
    EXPECT_EQ(blob.copy_from(0, blob_of("abc")), 0);
    blob.fill('x');
    Blob copy = blob;
    EXPECT_EQ(copy.length(), 0);
    EXPECT_EQ(Blob::slice(blob, 0, 5).length(), 0);
    EXPECT_EQ(blob.share_count(), 1);
}

TEST(BlobMove, ConstructionTakesTheViewAndLeavesAnEmptyBlob)
{
    Blob whole = blob_of("0123456789");
    Blob source = Blob::slice(whole, 2, 5);
    std::uint8_t const* bytes = source.data();
    Blob taken(std::move(source));
    EXPECT_EQ(taken.data(), bytes);
    EXPECT_EQ(bytes_of(taken), "23456");
    // The block gained no reference and lost none.
    EXPECT_EQ(whole.share_count(), 2);
    expect_usable_empty(source);

    // A moved-from Blob takes new contents like any other.
    source = blob_of("again");
    EXPECT_EQ(bytes_of(source), "again");
    EXPECT_EQ(whole.share_count(), 2);
}

TEST(BlobMove, AssignmentReleasesTheOldBlockAndTakesTheNewOne)
{
    Blob old_bytes = blob_of("old");
    Blob target = old_bytes;
    Blob fresh = blob_of("fresh");
    Blob keep_fresh = fresh;
    target = std::move(fresh);
    EXPECT_EQ(bytes_of(target), "fresh");
    EXPECT_EQ(old_bytes.share_count(), 1);
    EXPECT_EQ(keep_fresh.share_count(), 2);
    expect_usable_empty(fresh);

    // Moving a Blob onto itself keeps it whole.
    Blob& same = target;
    target = std::move(same);
    EXPECT_EQ(bytes_of(target), "fresh");
    EXPECT_EQ(keep_fresh.share_count(), 2);
}

TEST(BlobMove, EmptyBlobsHoldNoBlock)
{
    Blob made;
    expect_usable_empty(made);
    Blob sized(0);
    expect_usable_empty(sized);
    Blob negative(-3);
    expect_usable_empty(negative);
    // Assigning an empty Blob drops the block that was held.
    Blob whole = blob_of("abc");
    Blob target = whole;
    target = Blob();
    EXPECT_EQ(whole.share_count(), 1);
    expect_usable_empty(target);
}

TEST(BlobMove, WritingAnEmptySliceOfASharedBlockLetsTheBlockGo)
{
    Blob whole = blob_of("abc");
    Blob none = Blob::slice(whole, 1, 0);
    EXPECT_EQ(whole.share_count(), 2);
    ASSERT_NE(none.writable_data(), nullptr);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(whole.share_count(), 1);
    EXPECT_EQ(bytes_of(whole), "abc");
}

TEST(BlobMove, GrowingAVectorOfBlobsKeepsTheCountsExact)
{
    Blob const image = blob_of("payload");
    {
        std::vector<Blob> views;
        for (int i = 0; i < 100; ++i)
            views.push_back(Blob::slice(image, i % 7, 1)); // reallocations move what is there
        EXPECT_EQ(image.share_count(), 101);
        std::vector<Blob> moved = std::move(views);
        EXPECT_EQ(image.share_count(), 101);
        moved.erase(moved.begin(), moved.begin() + 50);
        EXPECT_EQ(image.share_count(), 51);
        EXPECT_EQ(bytes_of(moved.front()), std::string(1, "payload"[50 % 7]));
    }
    EXPECT_EQ(image.share_count(), 1);
}

} // namespace
