// KeyValueFile: an ordered table of wide keys to wide values read from a text file of key=value
// lines (language files, the smiley list). The file is UTF-16LE with the mark FF FE, or 8-bit text
// widened byte by byte. There are no sections, comments, escapes or quoting; lines end with CR,
// LF or both.
//
// A line is: the key, up to the first white space or "="; then either "=" and the value, or
// blanks and tabs and the value (which may then begin with "="). The value runs to the line's
// end, untrimmed. A line without a key adds nothing; a later line replaces an earlier key's value.
#pragma once

#include <map>
#include <string>

class KeyValueFile {
public:
    // Ordered by the keys' UTF-16 code units.
    using Table = std::map<std::u16string, std::u16string>;

    KeyValueFile() = default;
    // Reads the file; a missing or unreadable file leaves the table empty.
    explicit KeyValueFile(std::u16string const& file_name);
    virtual ~KeyValueFile() = default;
    KeyValueFile(KeyValueFile const&) = default;
    KeyValueFile& operator=(KeyValueFile const&) = default;

    // Adds the entries of the file (the name goes through expand_path) to the table. False, with
    // the table untouched, when the file cannot be opened or read to its end.
    bool parse_file(std::u16string const& file_name);
    // Reads the file into a new table and, on success, takes it and the name in place of the old
    // ones. On failure both stay as they were.
    bool reload(std::u16string const& file_name);

    // The value of key, or key itself when the table has none, so a missing text shows its name.
    std::u16string translate(std::u16string const& key) const;
    // The value of key, or fallback.
    std::u16string translate_or(std::u16string const& key, std::u16string const& fallback) const;

    Table const& table() const { return m_table; }
    std::u16string const& file_name() const { return m_file_name; }

private:
    Table m_table;
    std::u16string m_file_name;
};

// Adds the entries of a whole key=value text to table.
void parse_key_values(std::u16string const& text, KeyValueFile::Table& table);
