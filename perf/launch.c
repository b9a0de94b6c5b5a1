/* Starts a program with its start time in the environment, for the first-frame shim:
 *
 *   vuz_perf_launch PROGRAM [ARG...]
 *
 * sets VUZ_PERF_T0_NS to the CLOCK_MONOTONIC time in nanoseconds, taken as the last thing
 * before execve, so that the measured start-up includes loading the program and its
 * libraries.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char value[32];
  snprintf(value, sizeof value, "%lld", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  setenv("VUZ_PERF_T0_NS", value, 1);
  execvp(argv[1], argv + 1);
  perror(argv[1]);
  return 127;
}
