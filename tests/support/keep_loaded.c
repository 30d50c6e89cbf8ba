/* keep_loaded.c — preloaded into windowed runs of the sanitizer build: libraries that the system's
   GL stack opens stay mapped until the process ends, so the leak checker can name what Mesa leaves
   behind (and the suppressions file can set it aside) instead of reporting unnamed frames. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
