// The check for internal invariants. It is active in every build, so it is for programming errors
// only: bad input is reported through results.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn, gnu::cold]] inline void zelto_assertion_failed(const char *file, int line)
{
    std::fprintf(stderr, "Assertion failed at %s:%d.\n", file, line);
    std::abort();
}

#define zelto_assert(condition)                                                                    \
    ((condition) ? static_cast<void>(0) : zelto_assertion_failed(__FILE__, __LINE__))
