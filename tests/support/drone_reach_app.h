// The one way tests, benchmarks and fuzzers reach the drone-reach program:
// main.cpp compiled in with its entry function renamed drone_reach_main,
// otherwise the program's own code, unchanged. Include it from exactly one
// file of a target.
#ifndef DRONE_REACH_APP_H
#define DRONE_REACH_APP_H

// The layer's header first: on Windows SDL's headers rename main, which the
// layer's header undoes.
#include <graphics>

#define main drone_reach_main
#include "../../main.cpp"
#undef main

// The grid m loaded, as columns (grid[x][y]), the reference reader's form;
// empty when the map did not load.
inline std::vector<std::vector<int>> grid_columns(const Map& m)
{
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(m.width()));
    for (int x = 0; x < m.width(); ++x)
        for (int y = 0; y < m.height(); ++y)
            grid[static_cast<std::size_t>(x)].push_back(m.at(x, y));
    return grid;
}

#endif
