// SMSItem: the chat screen's list row of one message. An incoming message binds to the skin node
// "SMSItem", any other to "SMSItemOut", so a skin draws the two sides as different bubbles. The
// row shows the text as rich text (smileys, links and phone numbers), a day header when the date
// changes from the message before, the time, and the folder's icon. A tapped link dials the
// number, opens the web page or writes an e-mail.
#pragma once

#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font.h>
#include <toolkit/rich/link_listener.h>
#include <toolkit/skin/list_row.h>

#include <string>

class MultiNodeElement;
class PropertiesImpl;
class RichTextElement;
class TextElement;
struct Chat;

class SMSItem : public ListRow, public LinkListener, public virtual ElementListener {
public:
    // Binds the row for the chat's message at index (its contents read already). A missing node
    // raises tolvar::NodeNotFoundInSkin, a missing child tolvar::NodeNotFound. The link colour and
    // font come from the skin's named node "link" (opaque black and the empty font without it).
    SMSItem(PropertiesImpl const& properties, int index, Chat& chat);
    ~SMSItem() override;

    // The list's binding: fill_row.
    void bind_row(VListElement& list, int fresh) override;
    // Fills the children from the message at the row index.
    void fill_row();

    void on_link(std::u16string const& text) override { open_link(text); }
    // Goes idle, then dials a phone number as written, opens a web address in the browser, or an
    // e-mail address in the mail program.
    void open_link(std::u16string const& text);

    RichTextElement& body() const { return *m_body; }
    TextElement& day() const { return *m_day; }
    Element& day_node() const { return *m_day_node; }
    TextElement& time() const { return *m_time; }
    MultiNodeElement& icon() const { return *m_icon; }
    Colour link_colour() const { return m_link_colour; }
    Font const& link_font() const { return m_link_font; }

private:
    // Whether the message before index has another date, or cannot be read.
    bool starts_day(int index) const;

    Chat& m_chat;
    RichTextElement* m_body { nullptr };
    TextElement* m_day { nullptr };
    Element* m_day_node { nullptr };
    TextElement* m_time { nullptr };
    MultiNodeElement* m_icon { nullptr };
    Colour m_link_colour { 0, 0, 0, 255 };
    Font m_link_font;
};
