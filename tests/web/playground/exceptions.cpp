// Uses exceptions, which the playground's target has not.
#include <stdexcept>

int main()
{
    try {
        throw std::runtime_error("no");
    } catch (const std::exception&) {
    }
}
