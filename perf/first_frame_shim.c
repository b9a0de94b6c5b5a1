/* LD_PRELOAD shim: the time from the start of a Qt program to its first painted frame.
 *
 * It interposes QBackingStore::flush, through which Qt Widgets puts every painted frame on
 * the screen (libQt6Widgets calls it across the library boundary, so a preloaded definition
 * takes its place). On the first call it lets the real flush run, then appends one line to
 * the file $VUZ_PERF_OUT and ends the process at once:
 *
 *   first_frame_us=<µs since start> maxrss_kb=<peak resident set so far>
 *
 * "Start" is $VUZ_PERF_T0_NS, the CLOCK_MONOTONIC time at which perf/launch called execve;
 * without it, the process's start time from /proc/self/stat (10 ms resolution).
 * With $VUZ_PERF_KEEP_RUNNING set the line is written but the process goes on.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

/* QBackingStore::flush(const QRegion&, QWindow*, const QPoint&) */
typedef void (*flush_fn)(void* self, const void* region, void* window, const void* offset);
#define FLUSH_SYMBOL "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"

static int flushed;

static long long monotonic_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The process's start in CLOCK_MONOTONIC nanoseconds: field 22 of /proc/self/stat counts
 * clock ticks since boot, and CLOCK_MONOTONIC counts from boot too (both exclude suspend). */
static long long process_start_ns(void) {
  const char* t0 = getenv("VUZ_PERF_T0_NS");
  if (t0 != NULL && *t0 != '\0') return atoll(t0);
  char buffer[1024];
  int fd = open("/proc/self/stat", O_RDONLY);
  if (fd < 0) return 0;
  ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return 0;
  buffer[n] = '\0';
  const char* p = strrchr(buffer, ')'); /* the command name may hold blanks */
  if (p == NULL) return 0;
  unsigned long long start_ticks = 0;
  /* after ")" come fields 3..; starttime is field 22 */
  if (sscanf(p + 2,
             "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
             &start_ticks) != 1)
    return 0;
  return (long long)(start_ticks * (1000000000ULL / (unsigned long long)sysconf(_SC_CLK_TCK)));
}

void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(void* self, const void* region,
                                                           void* window, const void* offset) {
  static flush_fn real;
  if (real == NULL) {
    /* ISO C has no conversion from dlsym's object pointer to a function pointer; POSIX
     * gives both the same representation, so the bits are copied. */
    _Static_assert(sizeof(void*) == sizeof(flush_fn), "dlsym's result holds a function pointer");
    void* symbol = dlsym(RTLD_NEXT, FLUSH_SYMBOL);
    memcpy(&real, &symbol, sizeof real);
  }
  if (real != NULL) real(self, region, window, offset);
  if (flushed) return;
  flushed = 1;

  const long long now = monotonic_ns();
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  char line[160];
  const int length = snprintf(line, sizeof line, "first_frame_us=%lld maxrss_kb=%ld\n",
                              (now - process_start_ns()) / 1000, usage.ru_maxrss);
  const char* out = getenv("VUZ_PERF_OUT");
  int fd = out != NULL ? open(out, O_WRONLY | O_CREAT | O_APPEND, 0644) : 2;
  if (fd >= 0 && length > 0) {
    if (write(fd, line, (size_t)length) < 0) { /* nothing more to do */
    }
    if (fd != 2) close(fd);
  }
  if (getenv("VUZ_PERF_KEEP_RUNNING") == NULL) _exit(0);
}
