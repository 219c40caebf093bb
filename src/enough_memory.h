// Running out of memory as a result rather than an exception, for the layer's
// code that must not throw: with_enough_memory(f) runs f and is false when f
// ran out of memory (std::bad_alloc). Where the target has no exceptions
// (the playground's), running out of memory ends the program at the
// allocation instead, with a message (src/platform/wasi/memory.cpp).
#ifndef PIXO_ENOUGH_MEMORY_H
#define PIXO_ENOUGH_MEMORY_H

#include <new>

namespace pixo {

template <typename F> bool with_enough_memory(F f)
{
#if defined(__cpp_exceptions)
    try {
        f();
    } catch (const std::bad_alloc&) {
        return false;
    }
#else
    f();
#endif
    return true;
}

} // namespace pixo

#endif
