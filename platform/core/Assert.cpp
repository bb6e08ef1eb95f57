/*
 * Reports a failed check on stderr, flushing before the abort, which need not flush streams
 * itself.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace sky::detail {

void AssertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: internal check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace sky::detail
