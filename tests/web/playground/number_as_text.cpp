// A number given to text(): the layer's header refuses it, and the list
// points at this line, not at the header.
#include <graphics>
using namespace pixo;
int main()
{
    int score = 42;
    gout.open(64, 48);
    gout << move_to(10, 20) << text(score) << refresh;
    return 0;
}
