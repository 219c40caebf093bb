// Uses a thread, which the playground's target has not.
#include <thread>

int main()
{
    std::thread t([] {});
    t.join();
}
