// Must not compile: a number given to text. The build of this file is a test
// that expects the layer's message saying how to draw a number.
#include <graphics>

using namespace pixo;

int main()
{
    int score = 42;
    gout << text(score);
}
