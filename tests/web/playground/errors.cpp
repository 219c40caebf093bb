#include <graphics>
using namespace pixo;
int main()
{
    undeclared_thing = 1;
    return 0;
}
