// The sanitizer trees' settings for every test program: leaks count, except the outside libraries'
// in the suppressions, whose frames only the slow unwinder reaches (they keep no frame pointers).
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS add to these.

// g++ 12's runtime takes some of glibc's dynamic thread-local blocks for an old glibc's and reads a
// bogus range before them, which crashes the leak check at exit of a program that loaded a module
// with thread-local data; without the interception the check runs.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:fast_unwind_on_malloc=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VESK_TEST_SOURCE_DIR "/support/leaks.supp";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
