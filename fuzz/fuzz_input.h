// Takes fixed-size values off the front of a fuzzer's input; zeros once it runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

class Input {
public:
    Input(std::uint8_t const* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool empty() const { return m_size == 0; }
    std::uint8_t next_byte() { return m_size ? (--m_size, *m_data++) : 0; }

    // Mostly a small value, value % range + low; when the last byte's top bit is set, any value.
    std::int32_t next_int(std::int32_t range, std::int32_t low)
    {
        std::uint8_t bytes[4] = {};
        for (auto& b : bytes)
            b = next_byte();
        std::int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return (bytes[3] & 0x80) ? value : value % range + low;
    }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
};

} // namespace fuzz
