// Owners of what the phone's messaging hands out: one reference to a COM object (ComPtr), or a
// buffer (sms_mapi_buffer.h). Each frees what it holds when it goes or takes something new.
#pragma once

#include <utility>

template<typename T, void (*Free)(T*)>
class MapiOwner {
public:
    MapiOwner() = default;
    // Takes over what the caller holds.
    explicit MapiOwner(T* adopted) : m_data(adopted) { }
    MapiOwner(MapiOwner&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)) { }
    MapiOwner& operator=(MapiOwner&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_data, nullptr));
        return *this;
    }
    MapiOwner(MapiOwner const&) = delete;
    MapiOwner& operator=(MapiOwner const&) = delete;
    ~MapiOwner() { reset(); }

    T* get() const { return m_data; }
    T* operator->() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

    void reset(T* adopted = nullptr)
    {
        T* old = std::exchange(m_data, adopted);
        if (old)
            Free(old);
    }

    // Gives up ownership to the caller.
    T* release() { return std::exchange(m_data, nullptr); }

    // For an out parameter: frees what is held and gives the slot to fill.
    T** out()
    {
        reset();
        return &m_data;
    }

private:
    T* m_data { nullptr };
};

template<typename T>
void release_reference(T* object)
{
    object->Release();
}

template<typename T>
using ComPtr = MapiOwner<T, release_reference<T>>;
