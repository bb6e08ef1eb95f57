#pragma once
// SKY_ASSERT(condition): checks an internal invariant of the engine (an index fix-up after a
// swap-remove, a count that must not go negative). A failed check is a bug in our code, not
// bad data: it prints the condition and where it failed, then aborts. Active in Debug builds
// and in sanitizer builds (which build RelWithDebInfo); compiled out otherwise, condition
// unevaluated. Bad input from content or callers is logged instead, never asserted.

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(SKY_ENABLE_ASSERTS)
#define SKY_ASSERTS_ENABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKY_ASSERTS_ENABLED 1
#endif
#endif

namespace sky::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line);
}  // namespace sky::detail

#ifdef SKY_ASSERTS_ENABLED
#define SKY_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::sky::detail::AssertFailed(#condition, __FILE__, __LINE__))
#else
#define SKY_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
