// The sanitizer trees' settings for every test program and the programs it starts: leaks count, except
// the outside libraries' in the suppressions, whose frames only the slow unwinder reaches (they keep no
// frame pointers). ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS add to these.

#include <cstdlib>
#include <string>

// g++ 12's runtime takes some of glibc's dynamic thread-local blocks for an old glibc's and reads a
// bogus range before them, which crashes the leak check at exit of a program that loaded a module
// with thread-local data; without the interception the check runs.
#define VESK_ASAN_OPTIONS "detect_leaks=1:fast_unwind_on_malloc=0:intercept_tls_get_addr=0"
#define VESK_LSAN_OPTIONS "suppressions=" VESK_TEST_SOURCE_DIR "/support/leaks.supp"

extern "C" const char* __asan_default_options()
{
    return VESK_ASAN_OPTIONS;
}

extern "C" const char* __lsan_default_options()
{
    return VESK_LSAN_OPTIONS;
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// The programs a test starts are instrumented too but read only the environment: they get the same
// settings, ahead of any options the test was given, which so still win.
namespace {
bool passOn(const char* name, const char* options)
{
    std::string value = options;
    if (const char* given = std::getenv(name); given && *given)
        value += std::string(":") + given;
    return ::setenv(name, value.c_str(), 1) == 0;
}

[[maybe_unused]] const bool passedOn = passOn("ASAN_OPTIONS", VESK_ASAN_OPTIONS)
    && passOn("LSAN_OPTIONS", VESK_LSAN_OPTIONS) && passOn("UBSAN_OPTIONS", "print_stacktrace=1");
} // namespace
