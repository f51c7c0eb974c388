#include <chat/chats/chat_event.h>

#include <algorithm>

DocumentListener::~DocumentListener()
{
    if (m_list)
        m_list->remove(*this);
}

DocumentListenerList::~DocumentListenerList()
{
    for (DocumentListener* listener : m_listeners) {
        if (listener)
            listener->m_list = nullptr;
    }
}

void DocumentListenerList::add(DocumentListener& listener)
{
    if (listener.m_list && listener.m_list != this)
        listener.m_list->remove(listener);
    listener.m_list = this;
    m_listeners.push_back(&listener);
}

void DocumentListenerList::remove(DocumentListener& listener)
{
    if (listener.m_list != this)
        return;
    listener.m_list = nullptr;
    std::replace(m_listeners.begin(), m_listeners.end(), &listener, static_cast<DocumentListener*>(nullptr));
    if (m_walks == 0)
        compact();
}

void DocumentListenerList::notify_listeners(ChatEvent const& event)
{
    ++m_walks;
    // Only the listeners registered when the notice started; the vector may grow meanwhile.
    size_t const count = m_listeners.size();
    for (size_t i = 0; i < count; ++i) {
        if (DocumentListener* listener = m_listeners[i])
            listener->on_document_refresh(event);
    }
    if (--m_walks == 0)
        compact();
}

size_t DocumentListenerList::size() const
{
    return static_cast<size_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
        [](DocumentListener const* listener) { return listener != nullptr; }));
}

void DocumentListenerList::compact()
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}
