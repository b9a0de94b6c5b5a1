/*
 * Raises the process's soft limits at need, probes for shortages, and ends the process with a
 * message when memory runs out. EnsureStartStack and EnsureStartFiles change limits, while
 * ResourceShortage and StartMemoryShortage only try to reserve address space or open descriptors
 * and give back what they got. These four return an empty string when nothing stands in the way,
 * else a text to show. EndOnMemoryExhaustion installs a terminate handler that takes its wording
 * from ResourceShortage and passes other failures to the handler installed before it.
 */
#include "ProcessLimits.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// Rounds down to whole units: 1572864 bytes read "1 MiB", 524288 read "512 KiB".
std::string InUnits(rlim_t bytes) {
  if (bytes >= (rlim_t{1} << 20)) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

std::string EnsureStartStack() {
  struct rlimit stack;
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY ||
      stack.rlim_cur >= kStartStack)
    return {};
  const rlim_t asked = stack.rlim_cur;
  struct rlimit raised = stack;
  // Only the soft limit is raised, and no further than the hard limit, which an unprivileged
  // process cannot exceed.
  raised.rlim_cur = stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= kStartStack
                        ? rlim_t{kStartStack}
                        : stack.rlim_max;
  if (raised.rlim_cur > asked && setrlimit(RLIMIT_STACK, &raised) == 0) {
    // The C library took the default stack of threads from the limit when the process began.
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
      std::size_t size = 0;
      // The default is only ever enlarged; a thread stack size already at or above the new limit
      // stays.
      if (pthread_attr_getstacksize(&defaults, &size) == 0 && size < raised.rlim_cur &&
          pthread_attr_setstacksize(&defaults, raised.rlim_cur) == 0)
        pthread_setattr_default_np(&defaults);
      pthread_attr_destroy(&defaults);
    }
  } else {
    // Nothing was raised, so the test below must judge the limit still in force.
    raised.rlim_cur = asked;
  }
  if (raised.rlim_cur >= kLeastStack) return {};
  return "cannot start: the stack is limited to " + InUnits(raised.rlim_cur) +
         " (ulimit -s), and this program needs " + InUnits(kLeastStack);
}

std::string EnsureStartFiles() {
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY ||
      files.rlim_cur >= rlim_t{kStartFiles})
    return {};
  struct rlimit raised = files;
  raised.rlim_cur = files.rlim_max == RLIM_INFINITY || files.rlim_max >= rlim_t{kStartFiles}
                        ? rlim_t{kStartFiles}
                        : files.rlim_max;
  // When there is no room to raise, or the call fails, the old limit is put back for the test and
  // the message.
  if (raised.rlim_cur <= files.rlim_cur || setrlimit(RLIMIT_NOFILE, &raised) != 0)
    raised.rlim_cur = files.rlim_cur;
  if (raised.rlim_cur >= rlim_t{kLeastFiles}) return {};
  return "cannot start: at most " + std::to_string(raised.rlim_cur) +
         " files may be open (ulimit -n), and this program needs " + std::to_string(kLeastFiles);
}

std::string ResourceShortage() {
  constexpr std::size_t kProbe = std::size_t{64} << 20;
  // PROT_NONE with MAP_NORESERVE takes address space but no memory pages, so the probe is cheap
  // and still counts against RLIMIT_AS.
  void* probe =
      mmap(nullptr, kProbe, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED && errno == ENOMEM) {
    struct rlimit space;
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
      return "too little memory: the address space is limited to " + InUnits(space.rlim_cur) +
             " (ulimit -v)";
    return "too little memory";
  }
  if (probe != MAP_FAILED) munmap(probe, kProbe);
  constexpr int kSpareFiles = 16;
  int files[kSpareFiles];
  int opened = 0;
  int error = 0;
  while (opened < kSpareFiles) {
    files[opened] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (files[opened] < 0) {
      // errno is saved at once, since the close calls below may overwrite it.
      error = errno;
      break;
    }
    ++opened;
  }
  while (opened > 0) close(files[--opened]);
  // EMFILE is this process's own limit, ENFILE the whole system's, so only EMFILE names a number.
  // Other errors, such as a missing /dev/null, are not reported as a shortage.
  if (error == EMFILE || error == ENFILE) {
    struct rlimit limit;
    if (error == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      return "too few file descriptors: at most " + std::to_string(limit.rlim_cur) +
             " may be open (ulimit -n)";
    return "too few file descriptors";
  }
  return {};
}

std::string StartMemoryShortage() {
  struct rlimit space;
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return {};
  std::size_t thread_stack = std::size_t{8} << 20;
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &thread_stack);
    pthread_attr_destroy(&defaults);
  }
  // Room for two default thread stacks and 16 MiB more: with 8 MiB stacks, 2 * 8 + 16 = 32 MiB in
  // one piece.
  const std::size_t needed = 2 * thread_stack + (std::size_t{16} << 20);
  void* probe =
      mmap(nullptr, needed, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe != MAP_FAILED) {
    munmap(probe, needed);
    return {};
  }
  return "too little memory: the address space is limited to " + InUnits(space.rlim_cur) +
         " (ulimit -v)";
}

namespace {

std::terminate_handler g_earlier_terminate = nullptr;

[[noreturn]] void EndIfOutOfMemory() {
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      // Rethrowing is how the type is found out; anything but bad_alloc falls through to the
      // earlier handler.
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      const std::string shortage = ResourceShortage();
      std::fflush(stdout);
      std::fprintf(
          stderr, "vuzurivov: cannot go on: %s\n",
          shortage.rfind("too little memory", 0) == 0 ? shortage.c_str() : "too little memory");
      std::fflush(stderr);
      // _Exit skips exit handlers and static destructors and need not flush streams, hence the
      // explicit flushes before it.
      std::_Exit(1);
    } catch (...) {
    }
  }
  if (g_earlier_terminate != nullptr) g_earlier_terminate();
  std::abort();
}

}  // namespace

void EndOnMemoryExhaustion() {
  const std::terminate_handler earlier = std::set_terminate(EndIfOutOfMemory);
  // On a second call the handler returned is EndIfOutOfMemory itself; storing it would make it
  // call itself without end.
  if (earlier != EndIfOutOfMemory) g_earlier_terminate = earlier;
}
