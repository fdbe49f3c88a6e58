// A failed check ends the fuzzing run with the input that caused it.
#pragma once
#include <cstdio>
#include <cstdlib>

// Reports a false condition with its source text and place on stderr, then aborts the process. The
// do-while wrapper makes the macro one statement, so it can stand under an if without braces; the
// condition is evaluated once.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
