// Appending insertions that build messages, paths and log text:
//     std::u16string text; text << u"Chats: " << count << u"\n";
// Each appends to its left operand and returns it.
#pragma once

#include <cstdint>
#include <string>

std::u16string& operator<<(std::u16string& out, char16_t const* text);
std::u16string& operator<<(std::u16string& out, std::u16string const& text);
// Each byte widened (sign-extended) to one unit.
std::u16string& operator<<(std::u16string& out, char const* text);
std::u16string& operator<<(std::u16string& out, int value);
std::u16string& operator<<(std::u16string& out, std::int64_t value);

std::string& operator<<(std::string& out, int value);
std::string& operator<<(std::string& out, double value);
// The text in the ANSI code page; nothing is appended when it cannot be converted.
std::string& operator<<(std::string& out, char16_t const* text);
std::string& operator<<(std::string& out, std::u16string const& text);
