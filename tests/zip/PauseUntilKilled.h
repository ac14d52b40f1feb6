#pragma once

#include <cstdio>
#include <cstdlib>

// The point where a child process of the killed-run tests stops: it says
// "paused" and waits until the test kills it. Should the test die first, the
// child's input closes and it ends as abruptly.
[[noreturn]] inline void PauseUntilKilled()
{
    std::printf("paused\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    std::_Exit(3);
}
