#pragma once
// The programmer-error channel. TB_ASSERT(cond, message) states something that only a bug
// of ours can make false (a wrong call, a broken invariant), never something that bad files,
// bad input or a missing device can cause: those get a log line and a safe default.
//
// In debug and sanitizer builds a failed assertion logs "assertion failed: <cond>: <message>
// (<file>:<line>)" and stops the program, so the bug is found where it happens. In release
// builds (NDEBUG) it logs the same line as an error and the program carries on; the caller
// then takes the safe path written after the assertion.

namespace engine::detail {

/// Logs the failed assertion; stops the program when `fatal`.
void assertFailed(const char* condition, const char* message, const char* file, int line, bool fatal);

#ifdef NDEBUG
inline constexpr bool assertionsFatal = false;
#else
inline constexpr bool assertionsFatal = true;
#endif

} // namespace engine::detail

#define TB_ASSERT(cond, message)                                                                                  \
    ((cond) ? static_cast<void>(0)                                                                                \
            : ::engine::detail::assertFailed(#cond, message, __FILE__, __LINE__, ::engine::detail::assertionsFatal))
