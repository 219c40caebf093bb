// Ends as its first argument... the page gives none, so as the file says:
// reads status.txt (put there by the test) and exits with that number.
#include <cstdio>
#include <cstdlib>

int main()
{
    std::FILE* f = std::fopen("status.txt", "r");
    int status = 0;
    if (!f || std::fscanf(f, "%d", &status) != 1) return 99;
    std::fclose(f);
    if (status == -6) std::abort();
    std::exit(status);
}
