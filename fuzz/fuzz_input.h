// Reading typed values from a fuzzer's bytes; past the end every read is 0.
#ifndef PIXO_FUZZ_INPUT_H
#define PIXO_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class fuzz_input {
public:
    fuzz_input(const std::uint8_t* data, std::size_t size) : p(data), end(data + size) {}
    bool empty() const { return p == end; }
    std::uint8_t byte() { return p == end ? 0 : *p++; }
    template <typename T> T get()
    {
        T v{};
        const std::size_t n = std::min(sizeof v, static_cast<std::size_t>(end - p));
        std::memcpy(&v, p, n);
        p += n;
        return v;
    }
    // An int that is small most of the time and anything now and then.
    int coord()
    {
        const std::uint8_t kind = byte();
        if (kind < 200) return static_cast<int>(static_cast<std::int8_t>(byte()));
        if (kind < 250) return static_cast<int>(get<std::int16_t>());
        return get<std::int32_t>();
    }
    std::string text(std::size_t max)
    {
        const std::size_t n = std::min<std::size_t>(byte() % (max + 1), static_cast<std::size_t>(end - p));
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }

private:
    const std::uint8_t* p;
    const std::uint8_t* end;
};

#endif
