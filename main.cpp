#include "graphics"
int main() { return 0; }
