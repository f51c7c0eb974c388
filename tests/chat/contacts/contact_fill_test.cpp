/*
 * Feeds fill_contact hand-made property answers and checks what reaches the Contact. An Answer
 * keeps the value array and its texts in one buffer, because the values point into the same bytes
 * whose size is passed along. The tests mark some positions as found, spoil several of them by
 * type, property, pointer or size, and expect the spoilt ones to come out absent while the sound
 * ones arrive.
 */
#include <chat/contacts/contact_store.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A GetProps answer built by hand: the 39 values, then the strings.
class Answer {
public:
    Answer()
    {
        m_bytes.resize(contact_request_size * sizeof(CEPROPVAL) + 4096);
        for (int i = 0; i < contact_request_size; ++i) {
            CEPROPVAL& value = values()[i];
            value.propid = contact_request[i];
            value.wFlags = CEDB_PROPNOTFOUND;
        }
    }
    CEPROPVAL* values() { return reinterpret_cast<CEPROPVAL*>(m_bytes.data()); }
    ULONG size() const { return static_cast<ULONG>(m_bytes.size()); }

    void set_text(int position, std::u16string const& text)
    {
        // Texts are packed one after another behind the values. Together, terminators included,
        // they must fit the 4096 bytes, and the buffer must not be resized afterwards, since the
        // values hold raw pointers into it.
        auto* at = m_bytes.data() + contact_request_size * sizeof(CEPROPVAL) + m_used;
        std::memcpy(at, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        m_used += (text.size() + 1) * sizeof(char16_t);
        values()[position].wFlags = 0;
        values()[position].val.lpwstr = reinterpret_cast<LPWSTR>(at);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_used { 0 };
};

TEST(FillContact, TakesOnlyTheRequestedPropertiesWithTheirTypesAndTexts)
{
    Answer answer;
    answer.values()[0].wFlags = 0;
    answer.values()[0].val.lVal = 17;
    answer.set_text(1, u"Anna");
    answer.set_text(2, u"Berg");
    answer.values()[2].propid = 0x00840003; // the last name's id with another type
    answer.set_text(3, u"Acme");
    answer.values()[3].val.lpwstr = nullptr; // a null string
    answer.set_text(4, u"+4712345678");
    answer.set_text(5, u"+4787654321");
    answer.values()[5].propid = PIMPR_HOME_TELEPHONE_NUMBER; // another property than asked for
    answer.set_text(6, u"outside");
    static char16_t elsewhere[] = u"not in the answer";
    answer.values()[6].val.lpwstr = elsewhere;

    Contact contact;
    // The old data shows that a refused property empties its member and that the fields are
    // replaced, not appended to.
    contact.last_name = u"old";
    contact.fields.emplace_back(0, u"old");
    fill_contact(answer.values(), answer.size(), contact);
    EXPECT_EQ(contact.oid, 17);
    EXPECT_EQ(contact.first_name, u"Anna");
    EXPECT_TRUE(contact.last_name.empty());
    EXPECT_TRUE(contact.company.empty());
    ASSERT_EQ(contact.fields.size(), 1u);
    EXPECT_EQ(contact.fields[0].type, 0);
    EXPECT_EQ(contact.fields[0].text, u"+4712345678");

    // An answer too short for the values leaves the contact as it was.
    Contact untouched;
    untouched.oid = 3;
    fill_contact(answer.values(), 16, untouched);
    EXPECT_EQ(untouched.oid, 3);
}

TEST(FillContact, AnUnterminatedTextAtTheEndIsAbsent)
{
    Answer answer;
    answer.set_text(1, u"Anna");
    // The answer ends in the middle of the name.
    ULONG const cut = static_cast<ULONG>(reinterpret_cast<std::uint8_t*>(answer.values()[1].val.lpwstr)
        - reinterpret_cast<std::uint8_t*>(answer.values()) + 4);
    Contact contact;
    // Four bytes are two char16_t, so the size covers u"An" and no terminator; the rest is in the
    // buffer but past the size.
    fill_contact(answer.values(), cut, contact);
    EXPECT_TRUE(contact.first_name.empty());
}

} // namespace
