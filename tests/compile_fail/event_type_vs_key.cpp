// Must not compile with -Werror=enum-compare: the event's type compared with
// a key code, a loop that Escape never ends. The build of this file is a test
// that expects the compiler's warning about comparing different enumerations.
#include <graphics>

using namespace pixo;

int main()
{
    event ev{};
    while (gin >> ev && ev.type != key_escape) {
    }
}
