/* Linked into every program of the ThreadSanitizer build (scripts/tsan-check). Debian's shared TSan
 * runtime depends on libstdc++, so the loader initialises libstdc++ first, and libstdc++'s
 * initialiser calls __cxa_atexit, which the not yet initialised runtime intercepts through a null
 * pointer: every program crashed before main. Entries in .preinit_array run before any library's
 * initialiser, so the runtime is set up in time, as the static runtime does for itself. A program
 * the build leaves unsanitized (the synthesis worker) has no runtime: the weak reference is null
 * there and nothing is started. */
void __tsan_init(void) __attribute__((weak));

static void start_tsan(void) {
  if (__tsan_init) __tsan_init();
}

__attribute__((section(".preinit_array"), used)) static void (*const start_tsan_first)(void) = start_tsan;
