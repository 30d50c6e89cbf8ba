/* tls_probe.c — the sanitizer build's leak checker meets a thread-local block of a dlopen-ed
   module that begins 16 bytes past a 4 KiB boundary (see cmake/sanitizer_options.c): it takes
   blocks of the same size from the heap until the next one lands there, opens the module given as
   its argument and touches its block. Exits 0 when the run, and the leak check after it, end
   cleanly; 3 when the block landed elsewhere (the probe then proves nothing). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kMostBlocks = 1 << 14 };
void* flick_probe_kept[kMostBlocks]; /* reachable: the leak checker counts none of them */

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  /* 32 bytes is the module's block; the allocator hands out same-sized blocks one after another. */
  uintptr_t step = 0;
  for (int n = 1; n < kMostBlocks; ++n) {
    flick_probe_kept[n] = malloc(32);
    step = (uintptr_t)flick_probe_kept[n] - (uintptr_t)flick_probe_kept[n - 1];
    if (n > 1 && ((uintptr_t)flick_probe_kept[n] + step) % 4096 == 16) break;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  if (!module) {
    fprintf(stderr, "tls_probe: %s\n", dlerror());
    return 2;
  }
  char* (*touch)(void) = NULL;
  void* symbol = dlsym(module, "flick_probe_touch");
  memcpy(&touch, &symbol, sizeof touch); /* POSIX: a function's address comes back as a void* */
  if (!touch) return 2;
  unsigned long past = (unsigned long)((uintptr_t)touch() % 4096);
  printf("tls_probe: the block begins %lu bytes past a 4 KiB boundary\n", past);
  fflush(stdout);
  return past == 16 ? 0 : 3; /* 3: the probe did not test what it is for */
}
