#pragma once

#include <ctime>

// Processor time of the calling thread, seconds: unlike the wall clock it
// does not count the time the thread waits while other processes hold the
// cores.
inline double secondesCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}
