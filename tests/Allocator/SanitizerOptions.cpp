#if defined(TAVIX_SANITIZE)
// The out-of-memory tests ask the system heap for more than exists and
// expect null back, not a sanitizer stop.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
