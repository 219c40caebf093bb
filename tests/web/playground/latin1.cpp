#include <graphics>
// François saved this file in Latin-1.
int main() { return 0; }
