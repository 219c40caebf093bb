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

#endif
