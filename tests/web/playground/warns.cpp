// Builds with a warning, and runs.
#include <graphics>
using namespace pixo;
int main()
{
    int unused;
    gout.open(20, 20);
    gout << refresh;
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
    }
}
