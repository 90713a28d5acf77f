/* The floor of the start-up benchmarks (bench/StartupBench.cpp): a program that links SDL2, as
   the game does, and starts and stops it with no subsystem. */
#include <SDL.h>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(0) != 0) return 1;
    SDL_Quit();
    return 0;
}
