// Running out of memory in the playground, in words. The target has no
// exceptions: where the desktop throws std::bad_alloc (and an uncaught one
// ends the program with a message and status 134), a program here would
// stop at a bare trap. These replacements of the global allocation
// functions say what happened on standard error and abort, so the page can
// tell the program ran out of memory; the nothrow forms still return null.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void out_of_memory(std::size_t size)
{
    std::fprintf(stderr,
                 "pixo: out of memory: the program asked for %zu more bytes, beyond what a program in the "
                 "playground may use (1 GiB in all)\n",
                 size);
    std::abort();
}

void* allocate(std::size_t size, std::size_t align)
{
    if (size == 0) size = 1;
    for (;;) {
        void* p = align <= alignof(std::max_align_t) ? std::malloc(size) : std::aligned_alloc(align, size);
        if (p) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        handler();
    }
}

void* allocate_or_stop(std::size_t size, std::size_t align)
{
    void* p = allocate(size, align);
    if (!p) out_of_memory(size);
    return p;
}

// aligned_alloc wants a size that is a multiple of the alignment.
std::size_t round_up(std::size_t size, std::align_val_t align)
{
    const auto a = static_cast<std::size_t>(align);
    return (size + a - 1) / a * a;
}

} // namespace

void* operator new(std::size_t size) { return allocate_or_stop(size, 0); }
void* operator new[](std::size_t size) { return allocate_or_stop(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t align)
{
    return allocate_or_stop(round_up(size, align), static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return allocate_or_stop(round_up(size, align), static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocate(round_up(size, align), static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocate(round_up(size, align), static_cast<std::size_t>(align));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
