// Calls an SDL function the browser build does not supply: linking must fail.
#include <graphics>

int main() { return SDL_LoadBMP("picture.bmp") != nullptr; }
