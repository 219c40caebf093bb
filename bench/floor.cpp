// The floor the program is measured against, as a user would feel it: it
// reads the map file's bytes, opens a window of the map's size and presents
// one prepared picture; then every event presents the whole window once
// more (one full-window flip), until Escape.
// Usage: pixo-floor MAP_FILE
#include <graphics>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

using namespace pixo;

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::istringstream sizes(bytes.substr(0, 32));
    int w = 0, h = 0;
    if (!(sizes >> w >> h) || !gout.open(static_cast<unsigned>(w), static_cast<unsigned>(h))) return 1;
    canvas picture(w, h);
    picture << move_to(0, 0) << color(0, 130, 255) << box(w, h);
    gout << stamp(picture, 0, 0) << refresh;
    event ev{};
    while (gin >> ev && ev.keycode != key_escape)
        gout << stamp(picture, 0, 0) << refresh;
    return 0;
}
