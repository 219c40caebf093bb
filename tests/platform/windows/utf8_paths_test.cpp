// The layer's files on Windows named in UTF-8, as everywhere else: save and
// load_font take the name a program has (from its command line, or written
// in its source) and open that file, whatever its letters, never one whose
// name a code page conversion made of it. The names are checked through
// the wide file functions (std::filesystem::u8path), which see the names as
// Windows stores them.
#include "graphics"
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pixo;
namespace fs = std::filesystem;

namespace {

// Letters beyond Windows-1252 (ő), beyond every single-byte code page (日本),
// and a student's folder.
const char* const names[] = {"ő", "日本", "Dokumentumok/Ádám ő日本/kép"};

// Every file under dir, its path relative to dir in UTF-8.
std::vector<std::string> files_under(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(fs::u8path(dir)))
        if (e.is_regular_file()) found.push_back(fs::relative(e.path(), fs::u8path(dir)).generic_u8string());
    return found;
}

} // namespace

TEST(Utf8Paths, SaveWritesTheFileNamedAndNoOther)
{
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        pixo_test::temp_dir d;
        const std::string file = name + ".bmp";
        fs::create_directories(fs::u8path(d.file(file)).parent_path());
        canvas c(8, 4);
        c << color(10, 20, 30) << box(8, 4);
        ASSERT_TRUE(c.save(d.file(file)));
        EXPECT_EQ(files_under(d.path()), std::vector<std::string>{file});
        std::ifstream in(fs::u8path(d.file(file)), std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        EXPECT_EQ(std::string(magic, 2), "BM");
    }
}

TEST(Utf8Paths, LoadFontOpensTheFileNamedAndNoOther)
{
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        pixo_test::temp_dir d;
        const std::string file = name + ".ttf";
        fs::create_directories(fs::u8path(d.file(file)).parent_path());
        fs::copy_file(fs::u8path(PIXO_TEST_FONT), fs::u8path(d.file(file)));
        canvas c(64, 32);
        ASSERT_TRUE(c.load_font(d.file(file), 20));
        c << move_to(2, 2) << color(255, 255, 255) << text("Ag");
        bool ink = false;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                ink = ink || c.get_pixel(x, y) != 0;
        EXPECT_TRUE(ink) << "the font drew nothing";
    }
    // A lookalike beside a name that is not there is not the font asked for.
    pixo_test::temp_dir d;
    fs::copy_file(fs::u8path(PIXO_TEST_FONT), fs::u8path(d.file("o.ttf")));
    canvas c(8, 8);
    EXPECT_FALSE(c.load_font(d.file("ő.ttf"), 20));
}
