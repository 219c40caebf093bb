// libFuzzer target: arbitrary bytes as a map file, loaded by Map as the
// program loads terkep.txt, must give the sizes and grid that
// `std::istream >> int` gives, and never crash. The first byte can pad the
// file with leading whitespace so that the rest straddles a 64 KiB boundary,
// where the loader's chunks end.
#include "drone_reach_app.h"
#include "maps.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// A private working directory, made once.
void enter_scratch_dir()
{
    static bool entered = false;
    if (entered) return;
    char templ[] = "/tmp/pixo_map_fuzz_XXXXXX";
    if (!mkdtemp(templ) || chdir(templ) != 0) std::abort();
    entered = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t pad = data[0] < 128 ? (std::size_t(1) << 16) - data[0] % 64 : 0;
    const std::string text =
        std::string(pad, ' ') + std::string(reinterpret_cast<const char*>(data + 1), size - 1);

    std::istringstream in(text);
    const pixo_test::depth_map want = pixo_test::read_map_with_stream(in);
    // Unusable sizes are the size check's business, and large grids only
    // slow the search down.
    if (want.d.empty() || static_cast<long long>(want.w) * want.h > 1 << 16) return 0;

    enter_scratch_dir();
    std::ofstream("terkep.txt", std::ios::binary | std::ios::trunc) << text;
    XX = 400;
    YY = 400;
    const Map m;
    if (m.status() != Map::load_status::ok || XX != want.w || YY != want.h || grid_columns(m) != want.d)
        std::abort();
    return 0;
}
