/* startup_probe -- loaded with LD_PRELOAD into the game or the empty window
 * to time a whole process from outside: on the first buffer swap it writes
 * the wall-clock time (nanoseconds since the epoch) to the file named by
 * STARTUP_PROBE_OUT and ends the process. With STARTUP_PROBE_SECONDS=N it
 * waits instead until N seconds after the first swap, then writes the
 * process's peak resident memory (VmHWM, in kB) and ends it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double Seconds(void) {
  struct timespec T;
  clock_gettime(CLOCK_MONOTONIC, &T);
  return (double)T.tv_sec + (double)T.tv_nsec * 1e-9;
}

static void Report(const char* Text) {
  const char* Name = getenv("STARTUP_PROBE_OUT");
  FILE* F = Name ? fopen(Name, "w") : stderr;
  if (!F) _exit(3);
  fputs(Text, F);
  if (F != stderr) fclose(F);
  _exit(0);
}

static long PeakKilobytes(void) {
  FILE* F = fopen("/proc/self/status", "r");
  char Line[256];
  long Peak = -1;
  while (F && fgets(Line, sizeof Line, F))
    if (strncmp(Line, "VmHWM:", 6) == 0) Peak = atol(Line + 6);
  if (F) fclose(F);
  return Peak;
}

void SDL_GL_SwapWindow(void* Window) {
  static void (*Real)(void*) = 0;
  static double First = -1;
  if (!Real) *(void**)(&Real) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  Real(Window);
  char Text[64];
  const char* Wait = getenv("STARTUP_PROBE_SECONDS");
  if (!Wait) {
    struct timespec T;
    clock_gettime(CLOCK_REALTIME, &T);
    snprintf(Text, sizeof Text, "%lld\n", (long long)T.tv_sec * 1000000000LL + T.tv_nsec);
    Report(Text);
  }
  if (First < 0) First = Seconds();
  if (Seconds() - First >= atof(Wait)) {
    snprintf(Text, sizeof Text, "%ld\n", PeakKilobytes());
    Report(Text);
  }
}
