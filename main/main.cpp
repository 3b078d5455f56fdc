#include <cstdio>

// Until the application shell is in, the executable only shows that the
// libraries link together and that it was started in a game root.
int main()
{
    std::printf("Purrwoof\n");
    return 0;
}
