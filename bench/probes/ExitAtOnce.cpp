// A download manager that takes its arguments and ends at once: with it, a hand-off costs
// what the program itself spends plus one process start.
int main()
{
    return 0;
}
