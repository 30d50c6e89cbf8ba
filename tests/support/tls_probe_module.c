/* tls_probe_module.c — a module with a thread-local block of 32 bytes, for tls_probe.c. */
__thread char flick_probe_block[32];
char* flick_probe_touch(void) {
  flick_probe_block[0] = 1;
  return flick_probe_block;
}
