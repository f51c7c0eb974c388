// skinc: compiles a readable skin source into the .skin file the toolkit reads, with the BMP
// files of its pictures beside it.
#include "compile.h"
#include "profile.h"
#include "schema_text.h"
#include "skin_source.h"
#include "skin_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

char const usage[] = R"(usage: skinc [--profile program|splash] [--palette FILE] [--pictures FOLDER] [--name NAME]
             SOURCE.xml OUTPUT_FOLDER
       skinc --schema
       skinc --help

Writes OUTPUT_FOLDER/NAME.skin (NAME from SOURCE) and the BMP files of its pictures.

The source is XML. Its root <skin> holds the named nodes; each node is one element whose name is
its node type ("node", "text", ...), whose attribute name="..." names it (named nodes only), and
whose other attributes are its keys. Children nest in child order.

  <skin>
    <picture file="bubble.png" opaque="0" mask="0"/>
    <node name="FormSplash" design_size="240,320" anchor_x="BOTH_SIDE">
      <text id="title" text="AppName" font="14 1 0 0 Tahoma" color="#2A6FDB" halign="CENTER"/>
    </node>
  </skin>

Values by kind:
  integer  decimal, or hexadecimal after 0x: 12, -3, 0x1F
  point    X,Y, each within signed 16 bits: 240,320
  colour   #RRGGBB, or #RRGGBB NAME: the value and its name in a palette ("#2A6FDB accent")
  font     SIZE BOLD ITALIC UNDERLINE FACE, the size 0 to 200: 14 1 0 0 Tahoma
  string   any text; anchors, alignments, transitions and bind_key must be names of their
           tables, delay a decimal number
  picture  FILE.png for the whole picture, or FILE.png X,Y X,Y X,Y X,Y for its source origin,
           border start, border end and source end (within the bitmap, in order); a last word
           "flag" sets the picture's flag

Pictures are PNG files beside the source. <picture file=... opaque="1"/> sets the opaque bit of
its pixels; mask="1" allows partial alpha and writes NAME_mask.bmp (blue = alpha >> 3).
Transparent pixels become the key colour 0xF81F.

A <template name="NAME"> directly inside <skin> holds one node, written once; <use template="NAME"
.../> stands for a copy of it wherever a node may (a named node too, with its name="..."): the
use's attributes replace or join the template's, and its children follow the template's own.
Templates are checked where they are written and must come before their uses.

--profile program checks that the skin has every node and child the program binds (with the keys
those children need); --profile splash checks the splash skin's one screen.
--palette FILE compiles the source in other colours. The file holds one NAME=#RRGGBB a line
(blank lines and lines starting with # aside). A colour named in the source takes the palette's
value of its name, which the palette must have; an unnamed colour whose value the source names
exactly once elsewhere is taken as that name; other colours stay as written.
--pictures FOLDER reads the PNG files from FOLDER instead of beside the source.
--name NAME writes NAME.skin instead, its pictures named NAME_PICTURE (NAME_PICTURE.bmp), so a
second skin of one source lies beside the first without replacing its pictures.
--schema prints every node type with its keys and their kinds, the keyword tables and the limits
of what the reader takes.
Errors name the source file and line.
)";

int usage_error(std::string const& message)
{
    std::cerr << "skinc: " << message << " (skinc --help gives the usage)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string profile_name;
    std::string palette_file;
    std::string skin_name;
    skinc::CompileOptions options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
        if (arg == "--schema") {
            std::cout << skinc::schema_text();
            return 0;
        }
        if (arg == "--profile") {
            if (i + 1 >= argc)
                return usage_error("--profile needs the profile's name");
            profile_name = argv[++i];
            continue;
        }
        if (arg == "--palette" || arg == "--pictures" || arg == "--name") {
            if (i + 1 >= argc)
                return usage_error(arg + " needs a value");
            std::string const value = argv[++i];
            if (arg == "--palette")
                palette_file = value;
            else if (arg == "--pictures")
                options.pictures_folder = value;
            else if (!skinc::is_colour_name(value))
                return usage_error("--name takes a name of letters, digits and _, not " + value);
            else
                skin_name = value;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return usage_error("unknown option " + arg);
        files.push_back(arg);
    }
    if (files.size() != 2)
        return usage_error("give the source and the output folder");
    std::vector<skinc::ScreenRequirement> const* requirements = nullptr;
    if (!profile_name.empty() && !(requirements = skinc::profile(profile_name)))
        return usage_error("no profile " + profile_name + " (the profiles are program and splash)");

    skinc::SkinSource source;
    skinc::SourceError error;
    skinc::CompileResult result;
    skinc::Palette palette;
    std::string bytes;
    if (!palette_file.empty()) {
        if (!skinc::read_palette(palette_file, palette, error)) {
            std::cerr << error.text() << "\n";
            return 1;
        }
        options.palette = &palette;
    }
    if (!skin_name.empty())
        options.picture_prefix = skin_name + "_";
    if (!skinc::read_skin_source(files[0], source, error) || (requirements && !skinc::check_profile(source, *requirements, error))
        || !skinc::compile_skin(source, options, result, error) || !skinc::write_skin(result.skin, files[0], bytes, error)) {
        std::cerr << error.text() << "\n";
        return 1;
    }
    std::filesystem::path const folder(files[1]);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    auto write = [&](std::string const& name, std::string const& data) {
        std::ofstream out(folder / name, std::ios::binary);
        out << data;
        return bool(out);
    };
    for (auto const& [name, data] : result.bitmaps) {
        if (!write(name, data)) {
            std::cerr << "skinc: cannot write " << (folder / name).string() << "\n";
            return 1;
        }
    }
    std::string const skin_file = (skin_name.empty() ? std::filesystem::path(files[0]).stem().string() : skin_name) + ".skin";
    if (!write(skin_file, bytes)) {
        std::cerr << "skinc: cannot write " << (folder / skin_file).string() << "\n";
        return 1;
    }
    return 0;
}
