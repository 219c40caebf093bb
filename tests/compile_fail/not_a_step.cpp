// Must not compile: values that are not drawing steps after <<. The build of
// this file is a test that expects the layer's message naming the steps.
#include <graphics>

#include <string>

using namespace pixo;

int main()
{
    gout << "hello";
    canvas c(10, 10);
    c << std::string("hello") << 5;
}
