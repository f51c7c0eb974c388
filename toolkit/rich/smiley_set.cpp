#include <toolkit/rich/smiley_set.h>

#include <toolkit/skin/skin_limits.h>

#include <foundation/kv/key_value_file.h>
#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>
#include <foundation/text/string_utils.h>

namespace {

std::u16string const& smiley_folder()
{
    static std::u16string const folder = u"%app_path%/smiles/bin/";
    return folder;
}

} // namespace

Smiley::Smiley(std::u16string code, std::u16string picture_name, std::shared_ptr<SmileyPictures> pictures)
    : m_code(std::move(code))
    , m_picture_name(std::move(picture_name))
    , m_pictures(std::move(pictures))
{
}

Picture const& Smiley::load_picture(bool mask)
{
    Picture& wanted = mask ? m_pictures->mask : m_pictures->picture;
    if (wanted == default_picture())
        wanted = load_565(join_path(smiley_folder(), mask ? m_picture_name + u"_mask" : m_picture_name));
    return wanted;
}

SmileySet::SmileySet()
{
    std::u16string const names = u"%app_path%/smiles/names.txt";
    KeyValueFile file;
    if (!file.parse_file(names)) {
        get_log() << u"SmileySet: cannot read " << expand_path(names) << u"\n";
        return;
    }
    for (auto const& [picture_name, codes] : file.table()) {
        if (!skin_limits::is_safe_picture_name(picture_name)) {
            get_log() << u"SmileySet: picture name outside the folder skipped: " << picture_name << u"\n";
            continue;
        }
        auto pictures = std::make_shared<SmileyPictures>();
        bool dropped = false;
        for (auto& code : split(codes, u" ")) {
            // An empty code would match wherever any code could begin.
            if (code.empty()) {
                dropped = true;
                continue;
            }
            if (m_first_chars.find(code[0]) == std::u16string::npos)
                m_first_chars += code[0];
            m_smileys.push_back(Smiley(std::move(code), picture_name, pictures));
        }
        if (dropped)
            get_log() << u"SmileySet: empty code dropped from " << picture_name << u"\n";
    }
}

SmileySet::~SmileySet() = default;

int SmileySet::match(std::u16string_view text, std::size_t position) const
{
    if (position >= text.size() || text.size() - position < 2 || m_first_chars.find(text[position]) == std::u16string::npos)
        return -1;
    auto rest = text.substr(position);
    for (std::size_t i = 0; i < m_smileys.size(); ++i) {
        auto const& code = m_smileys[i].code();
        if (code.size() <= rest.size() && rest.compare(0, code.size(), code) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
