// Built into every executable of a sanitizer build: the runtime's defaults, which ASAN_OPTIONS still
// overrides flag by flag.
//
// intercept_tls_get_addr=0: g++ 12's runtime (and clang 14's) takes a loaded library's thread-local block
// that starts 16 bytes past a page boundary for the layout of a glibc older than 2.25 and reads its bounds
// from the two words before it. Today that is an ordinary heap chunk which happens to land there, so the
// bounds are garbage and the leak check's thread crashes on them at exit ("Tracer caught signal 11") after
// the test itself has passed. The GL driver's libraries have such blocks, and where one lands depends on the
// machine: its core count and environment. The leak check still reaches the blocks through glibc's own
// table of them, so what they hold never reads as a leak.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
