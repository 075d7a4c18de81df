// pixman, the reference of the transform benchmarks, where its header is installed; QV_BENCH_PIXMAN says so.
#pragma once

#if __has_include(<pixman.h>)
#include <pixman.h>
#define QV_BENCH_PIXMAN 1
#elif __has_include(<pixman-1/pixman.h>)
#include <pixman-1/pixman.h>
#define QV_BENCH_PIXMAN 1
#endif
