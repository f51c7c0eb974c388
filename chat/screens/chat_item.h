// ChatItem: a row of the main chat list, bound to the skin node "ChatItem" with its required
// children "title", "type", "unread" and "day" (texts), "body" (rich text) and "icon" (a
// multinode: frame 0 read, frame 1 unread). Each binding reads the chat at the row's current
// index in the chat store.
#pragma once

#include <toolkit/skin/list_row.h>

struct Chat;
class MultiNodeElement;
class PropertiesImpl;
class RichTextElement;
class TextElement;

class ChatItem : public ListRow {
public:
    // Binds to "ChatItem" (tolvar::NodeNotFoundInSkin) and its children (tolvar::NodeNotFound).
    explicit ChatItem(PropertiesImpl const& properties);
    ~ChatItem() override;

    // The chat's name (or number), the first character of its kind label, its last message and
    // that message's day, its unread count in brackets and the icon. A chat without messages
    // shows no body and no day; an index with no chat shows nothing.
    void bind_row(VListElement& list, int fresh) override;

    TextElement* title() const { return m_title; }
    TextElement* type() const { return m_type; }
    RichTextElement* body() const { return m_body; }
    TextElement* unread() const { return m_unread; }
    TextElement* day() const { return m_day; }
    MultiNodeElement* icon() const { return m_icon; }

private:
    void show_chat(Chat const& chat);

    TextElement* m_title { nullptr };
    TextElement* m_type { nullptr };
    RichTextElement* m_body { nullptr };
    TextElement* m_unread { nullptr };
    TextElement* m_day { nullptr };
    MultiNodeElement* m_icon { nullptr };
};
