/*
 * Checks that EntryKey orders and matches ids as Blob::compare does, taking each id against every
 * other and against itself.
 */
#include <chat/sms/entry_key.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Blob bytes(std::string const& text) { return Blob(static_cast<std::int32_t>(text.size()), text.data()); }

TEST(EntryKey, OrdersAsTheBlobsDo)
{
    std::string const long_a = std::string(20, 'x') + "a";
    std::string const long_b = std::string(20, 'x') + "b";
    // Covers an empty id, embedded zero bytes, bytes above 0x7F, and long ids that differ at byte
    // 21 or only in length.
    std::vector<Blob> const ids = { bytes(""), bytes("a"), bytes("b"), bytes("\xff"), bytes("ab"), bytes("b\x01"),
        bytes(std::string("\0\0\0\0\x01", 5)), bytes(std::string("\0\0\0\0\x02", 5)), bytes(std::string(16, 'z')),
        bytes(std::string(15, 'z') + "\x80"), bytes(long_a), bytes(long_b), bytes(long_a + "c") };
    for (Blob const& a : ids) {
        for (Blob const& b : ids) {
            int const expected = Blob::compare(a, b);
            int const got = EntryKey::compare(EntryKey(a), EntryKey(b));
            EXPECT_EQ(got < 0, expected < 0);
            EXPECT_EQ(got == 0, expected == 0);
        }
    }
}

} // namespace
