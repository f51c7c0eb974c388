// The smiley set: every code of every smiley picture, read from "%app_path%/smiles/names.txt",
// and the code that starts at a position of a text. The pictures load on first display.
#pragma once

#include <toolkit/graphics/picture.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The picture and mask of one picture name: one load serves every code of that name and every
// copy of those smileys.
struct SmileyPictures {
    Picture picture;
    Picture mask;
};

// One code of one smiley picture. Copies share the pictures. Only the set makes smileys, always
// with their pictures.
class Smiley {
public:

    // The text that stands for the picture, such as ":)".
    std::u16string const& code() const { return m_code; }
    // The picture file's base name, the key of its line in the names file.
    std::u16string const& picture_name() const { return m_picture_name; }

    // The picture (the mask when true), loaded from "%app_path%/smiles/bin/" + picture name
    // (+ "_mask") + ".bmp" while it is still the empty picture. A failed load leaves the empty
    // picture, and the next call tries again.
    Picture const& load_picture(bool mask);
    // The picture or mask as it is now, without loading.
    Picture const& picture() const { return m_pictures->picture; }
    Picture const& mask() const { return m_pictures->mask; }

private:
    friend class SmileySet;
    Smiley(std::u16string code, std::u16string picture_name, std::shared_ptr<SmileyPictures> pictures);

    std::u16string m_code;
    std::u16string m_picture_name;
    std::shared_ptr<SmileyPictures> m_pictures;
};

class SmileySet {
public:
    // Reads the names file: each key a picture name, its value the codes separated by single
    // blanks. Smileys follow the keys' order, then the codes' order on the line. Empty codes
    // (two blanks in a row, a blank at either end) are dropped. A picture name that would leave
    // the pictures' folder (absolute, a drive, a ".." component) skips its line, logged. No
    // file: an empty set.
    SmileySet();
    ~SmileySet();
    SmileySet(SmileySet const&) = delete;
    SmileySet& operator=(SmileySet const&) = delete;

    // The index of the first smiley in set order whose code begins the text at the position
    // (the first match, not the longest); -1 when none does or fewer than 2 units remain there.
    int match(std::u16string_view text, std::size_t position) const;
    // The smiley at an index that match returned.
    Smiley& smiley(int index) { return m_smileys.at(static_cast<std::size_t>(index)); }

    std::vector<Smiley> const& smileys() const { return m_smileys; }
    // Every distinct first unit of the codes, in order of first appearance.
    std::u16string const& first_chars() const { return m_first_chars; }

private:
    std::vector<Smiley> m_smileys;
    std::u16string m_first_chars;
};
