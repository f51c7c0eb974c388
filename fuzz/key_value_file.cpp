// Arbitrary file contents through the text reader and the key=value parser.
#include <foundation/kv/key_value_file.h>
#include <foundation/memory/blob.h>
#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/text_reader.h>

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;
    BlobInputStream stream(Blob(static_cast<std::int32_t>(size), data));
    bool complete = false;
    std::u16string const text = read_text_wide(stream, INT_MAX, &complete);
    KeyValueFile::Table table;
    parse_key_values(text, table);
    for (auto const& [key, value] : table) {
        // Every key is a non-empty run that holds no white space and no "=".
        if (key.empty() || key.find(u'=') != std::u16string::npos)
            __builtin_trap();
        if (value.find_first_of(u"\r\n") != std::u16string::npos)
            __builtin_trap();
    }
    return 0;
}
