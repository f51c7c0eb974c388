// SharedHandle<T>: shared ownership of one object through a separately allocated, interlocked
// reference count. The last handle to go deletes the object (T needs a virtual destructor when
// a derived object is held through it).
#pragma once

#include <foundation/memory/atomic.h>

#include <cstdint>
#include <memory>

template<typename T>
class SharedHandle {
public:
    // A handle counts even when it holds no object; the last one then frees only the count.
    SharedHandle() : SharedHandle(std::unique_ptr<T>()) { }
    explicit SharedHandle(std::unique_ptr<T> object)
        : m_count(new std::int32_t(0))
    {
        atomic_increment(m_count);
        m_object = object.release();
    }
    explicit SharedHandle(T* object) : SharedHandle(std::unique_ptr<T>(object)) { }

    SharedHandle(SharedHandle const& other)
        : m_object(other.m_object)
        , m_count(other.m_count)
    {
        if (m_count)
            atomic_increment(m_count);
    }

    SharedHandle& operator=(SharedHandle const& other)
    {
        if (other.m_count)
            atomic_increment(other.m_count);
        T* object = other.m_object;
        std::int32_t volatile* count = other.m_count;
        release();
        m_object = object;
        m_count = count;
        return *this;
    }

    ~SharedHandle() { release(); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // The number of handles that share the object.
    std::int32_t share_count() const { return m_count ? atomic_read(m_count) : 0; }

private:
    void release()
    {
        if (m_count && atomic_decrement(m_count) == 0) {
            delete m_object;
            delete m_count;
        }
        m_object = nullptr;
        m_count = nullptr;
    }

    T* m_object { nullptr };
    std::int32_t volatile* m_count { nullptr };
};
