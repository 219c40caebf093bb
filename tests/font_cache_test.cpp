// The fonts kept open for the process (src/font_cache.cpp) under a program
// that loads fonts without end: open files and memory stay within the
// cache's bound. Linux only: open files are counted in /proc/self/fd, and
// memory is the allocator's count of live heap bytes.
#include "font_cache.h"
#include "test_util.h"

#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// AddressSanitizer, as g++ and clang each tell it.
#if defined(__SANITIZE_ADDRESS__)
#define PIXO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXO_TEST_ASAN 1
#endif
#endif

#ifdef PIXO_TEST_ASAN
// AddressSanitizer's allocator (its header does not come with g++).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace pixo;

namespace {

const char* const dejavu = PIXO_TEST_FONT;

int open_files()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Bytes the program holds on the heap: AddressSanitizer's count where it
// replaces the allocator (freed memory waits in its quarantine, so the
// process's size says nothing there), glibc's otherwise.
std::size_t live_heap_bytes()
{
#ifdef PIXO_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

} // namespace

// 10,000 load_font calls of one file at 50 sizes, more than the cache keeps,
// so that nearly every call opens a font and closes the one unused longest:
// no open file is added, and the heap does not grow with the calls. The
// first 100 calls fill the cache; after them the heap holds what the fonts
// open then hold, and later it may differ only by the sizes open (larger
// sizes hold larger glyphs), never by the number of calls made.
TEST(FontCache, TenThousandLoadsOfFiftySizesAddNoOpenFileAndNoMemory)
{
    canvas c(400, 60);
    auto load = [&](int i) {
        ASSERT_TRUE(c.load_font(dejavu, 8 + (i * 7) % 50, true)) << "call " << i;
        if (i % 10 == 0) c << pixo::move_to(0, 0) << pixo::text("The quick brown fox 0123");
    };
    for (int i = 0; i < 100; ++i)
        load(i);
    const int files = open_files();
    const std::size_t start = live_heap_bytes();
    std::vector<std::size_t> heap; // every 500 calls
    int most_files = files;
    for (int i = 100; i < 10100; ++i) {
        load(i);
        if (i % 500 == 0) {
            heap.push_back(live_heap_bytes());
            most_files = std::max(most_files, open_files());
        }
    }
    EXPECT_EQ(most_files, files);
    const auto [least, most] = std::minmax_element(heap.begin(), heap.end());
    // One font of these sizes holds about 100 to 250 KB (bench/RESULTS.md);
    // a leak of 100 bytes a call would add about 1 MB.
    EXPECT_LT(*most, start + (512u << 10)) << "heap after the first 100 calls " << start;
    EXPECT_LT(*most - *least, 256u << 10);
    // The same with one size switched on and off, as a frame does: the font
    // stays open, nothing grows.
    const std::size_t before_switches = live_heap_bytes();
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(c.load_font(dejavu, 20, true));
        c << pixo::move_to(0, 0) << pixo::text("Score 12345");
        c.use_builtin_font();
    }
    EXPECT_EQ(open_files(), files);
    EXPECT_LT(live_heap_bytes(), before_switches + (64u << 10));
}

// At most max_unused_fonts fonts no canvas holds stay open, and closing them
// frees all they hold.
TEST(FontCache, UnusedFontsAreBoundedAndClosedOnRequest)
{
    canvas c(10, 10);
    auto load_sizes = [&] {
        for (int size = 10; size < 40; ++size) {
            ASSERT_TRUE(c.load_font(dejavu, size, true));
            c.use_builtin_font();
        }
    };
    // What SDL_ttf, FreeType and the allocator keep for the process once
    // fonts have been opened stays; it is there before the count starts.
    load_sizes();
    detail::close_unused_fonts();
    const std::size_t empty = live_heap_bytes();
    ASSERT_TRUE(c.load_font(dejavu, 30, true));
    c.use_builtin_font();
    const std::size_t one = live_heap_bytes() - empty; // a font and its file's bytes
    ASSERT_TRUE(c.load_font(dejavu, 31, true));
    c.use_builtin_font();
    const std::size_t font = live_heap_bytes() - empty - one; // a font of the same file
    load_sizes();
    const std::size_t full = live_heap_bytes() - empty;
    EXPECT_LT(full, one + (detail::max_unused_fonts + 2) * font)
        << "a file and a font " << one << ", a font " << font;
    EXPECT_GT(full, one + (detail::max_unused_fonts - 2) * font) << "the unused fonts are not kept";
    detail::close_unused_fonts();
    EXPECT_LT(live_heap_bytes(), empty + (16u << 10));
}
