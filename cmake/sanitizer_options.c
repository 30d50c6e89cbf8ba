/* sanitizer_options.c — the sanitizer build's own defaults, linked into every program and module
   of that build (FLICK_SANITIZE). Options in ASAN_OPTIONS still apply on top of these.

   intercept_tls_get_addr=0. The sanitizer runtime of GCC 12 (LLVM's before 17 alike) guesses how an
   old glibc laid out a thread-local block that dlopen made: a block that begins 16 bytes past a
   4 KiB boundary is taken to carry a glibc 2.19 header, and the two words before it become a
   "thread-local range" that LeakSanitizer scans at exit, whose tracer then dies ("Tracer caught
   signal 11: addr=0x19c8", "LeakSanitizer has encountered a fatal error", exit 1). Where the
   block lands depends on every allocation before it, so one machine (a library update) failed a
   windowed run every time while another never did; tests/support/tls_probe.c puts a block there
   on purpose. glibc allocates these blocks with malloc and keeps them in the thread's vector of
   blocks, so with the interceptor off the leak checker still reaches them as heap memory and
   still sees every leak. */
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
