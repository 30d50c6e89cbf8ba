// bare_window.c — the floor of a window on this machine, for scripts/bench-floor.sh: SDL2 + GL 3.3
// core, 720x1280, clear and swap each frame for SECONDS (argv[1]); with argv[2] == "capped", paced
// to 60 frames a second by sleeping, as the game paces itself. The first line is the wall clock
// (ns since the epoch) when the first frame's swap returned. Prints frames per second and the 99th percentile of the
// frame time (ms): from the frame's start to the end of its swap, the sleep left out, as the game's --frame-stats
// counts it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
static int cmp(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}
int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 5;
  int capped = argc > 2 && strcmp(argv[2], "capped") == 0;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 720, 1280, SDL_WINDOW_OPENGL);
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) return 2;
  SDL_GL_SetSwapInterval(0);
  static double frame[100000];
  int n = 0;
  double start = now_ms(), deadline = start, last = start;
  while ((n == 0 || now_ms() - start < seconds * 1000) && n < 100000) {
    double began = now_ms();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor((n % 60) / 60.0f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    if (n == 0) {
      struct timespec t;
      clock_gettime(CLOCK_REALTIME, &t);
      printf("%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    }
    double work = now_ms() - began;
    if (capped) {
      deadline += 1000.0 / 60;
      double t = now_ms();
      if (deadline + 3 * 1000.0 / 60 < t) deadline = t;
      if (deadline > t) {
        struct timespec s = {0, (long)((deadline - t) * 1e6)};
        nanosleep(&s, NULL);
      }
    }
    frame[n++] = work;
    last = now_ms();
  }
  double total = (now_ms() - start) / 1000;
  qsort(frame, n, sizeof frame[0], cmp);
  printf("%.1f fps, frame time (poll, draw, swap) p99 %.2f ms\n", n / total, frame[(int)(0.99 * (n - 1))]);
  return 0;
}
