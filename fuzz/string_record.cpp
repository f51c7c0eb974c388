// Arbitrary bytes read as the cache file's records: strings and integers in turn.
#include <foundation/memory/blob.h>
#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/records.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    // The first byte picks the integer width between strings.
    int const width = data[0] % 5;
    BlobInputStream stream(Blob(static_cast<std::int32_t>(size - 1), data + 1));
    while (stream.tell() < stream.size()) {
        std::u16string text;
        bool const read = read_wstring(stream, text);
        // A string never holds more units than the bytes it came from.
        if (text.size() > static_cast<std::size_t>(size) / 2)
            __builtin_trap();
        if (!read)
            break;
        int value = 0;
        if (!read_int(stream, value, width))
            break;
    }
    return 0;
}
