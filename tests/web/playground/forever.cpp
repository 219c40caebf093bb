// Never reads its input: only Stop can end it.
int main()
{
    volatile unsigned n = 0;
    for (;;)
        n = n + 1;
}
