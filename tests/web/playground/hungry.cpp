// Allocates until there is no more memory.
#include <cstdio>
#include <vector>

int main()
{
    std::vector<std::vector<char>> blocks;
    for (;;) {
        blocks.emplace_back(16 << 20, 'x');
        std::printf("%zu MB\n", 16 * blocks.size());
    }
}
