// Whole text files read by their byte-order mark: UTF-16LE after FF FE, 8-bit text otherwise
// (UTF-8's and big-endian marks included).
#pragma once

#include <foundation/stream/input_stream.h>

#include <string>

// Reads at most max bytes of text from the stream's current position. True when the text was
// UTF-16 (in wide, without the mark), false when it was 8-bit (in narrow). When a read falls
// short the output it was meant for is left untouched, and *complete (when given) is set false.
bool read_text(InputStream& stream, std::string& narrow, std::u16string& wide, int max, bool* complete = nullptr);
// The text as UTF-16; 8-bit text widened byte by byte (sign-extended).
std::u16string read_text_wide(InputStream& stream, int max, bool* complete = nullptr);
// The text in 8 bits; UTF-16 text converted to the ANSI code page.
std::string read_text_narrow(InputStream& stream, int max, bool* complete = nullptr);
