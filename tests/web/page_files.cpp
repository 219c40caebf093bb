// A page made by pixo_add_page with FILES whose names hold '#' and '%':
// prints what each holds, then appends lines to a log one fopen/fclose at a
// time (as a student logs scores), and ends.
#include <cstdio>
#include <fstream>
#include <string>

int main()
{
    for (const char* name : {"level#1.txt", "100%.txt"}) {
        std::string word;
        std::ifstream(name) >> word;
        std::printf("%s: %s\n", name, word.empty() ? "(missing)" : word.c_str());
    }
    const int lines = 3000;
    for (int i = 1; i <= lines; ++i) {
        std::FILE* f = std::fopen("log.txt", "a");
        if (!f) return 1;
        std::fprintf(f, "line %d\n", i);
        std::fclose(f);
    }
    std::printf("logged %d lines\n", lines);
    return 0;
}
