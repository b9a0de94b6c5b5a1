// The process's limits a start can run into: the stack raised for the start, and what is short
// said in words once a start has failed. Each case runs in a child process of its own, whose
// limits it may lower without touching the test's.
#include "ProcessLimits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../AddressSanitizer.h"

namespace {

// Runs `child` in a forked process; what it writes to the pipe comes back, with its exit code.
struct ChildResult {
  int exit_code = -1;
  std::string output;
};

ChildResult InChild(const std::function<void(FILE*)>& child) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    FILE* out = fdopen(pipe_ends[1], "w");
    child(out);
    std::fclose(out);
    _exit(0);
  }
  close(pipe_ends[1]);
  ChildResult result;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    result.output.append(buffer, size_t(got));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool SetLimits(int resource, rlim_t soft, rlim_t hard) {
  const struct rlimit limit = {soft, hard};
  return setrlimit(resource, &limit) == 0;
}

rlim_t SoftLimit(int resource) {
  struct rlimit limit;
  getrlimit(resource, &limit);
  return limit.rlim_cur;
}

std::size_t DefaultThreadStack() {
  pthread_attr_t defaults;
  std::size_t size = 0;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &size);
    pthread_attr_destroy(&defaults);
  }
  return size;
}

#if !defined(VUZ_ADDRESS_SANITIZER)
// The address space the process uses now, in KiB, from the kernel's own count (0 if unread).
// (The tests of an address-space limit are left out under AddressSanitizer.)
unsigned long long UsedAddressSpaceKib() {
  FILE* status = std::fopen("/proc/self/status", "r");
  unsigned long long used_kib = 0;
  char line[256];
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmSize: %llu kB", &used_kib) == 1) break;
  if (status != nullptr) std::fclose(status);
  return used_kib;
}
#endif

TEST(EnsureStartStack, RaisesASmallSoftLimitAsFarAsTheHardOneGoes) {
#ifdef VUZ_UNDER_EMULATOR
  GTEST_SKIP() << "qemu-user does not apply a program's address-space and stack limits";
#endif
  const struct {
    rlim_t soft, hard;
    const char* line;   // what EnsureStartStack says
    rlim_t soft_after;  // the soft limit afterwards
  } cases[] = {
      {64 << 10, RLIM_INFINITY, "", kStartStack},
      {16 << 10, 4 << 20, "", kStartStack},
      {64 << 10, 512 << 10, "", 512 << 10},  // as far as the hard limit lets it
      {256 << 10, 256 << 10, "", 256 << 10},
      {64 << 10, 64 << 10,
       "cannot start: the stack is limited to 64 KiB (ulimit -s), and this program needs 256 KiB",
       64 << 10},
      {16 << 10, 200 << 10,
       "cannot start: the stack is limited to 200 KiB (ulimit -s), and this program needs 256 KiB",
       200 << 10},
      // Enough already: nothing changes.
      {8 << 20, RLIM_INFINITY, "", 8 << 20},
      {RLIM_INFINITY, RLIM_INFINITY, "", RLIM_INFINITY},
  };
  for (const auto& c : cases) {
    const ChildResult result = InChild([&](FILE* out) {
      if (!SetLimits(RLIMIT_STACK, c.soft, c.hard)) _exit(2);
      const std::string line = EnsureStartStack();
      std::fprintf(out, "%s|%llu|%d", line.c_str(),
                   static_cast<unsigned long long>(SoftLimit(RLIMIT_STACK)),
                   c.soft_after > c.soft && DefaultThreadStack() >= c.soft_after ? 1 : 0);
    });
    const bool raised = c.soft_after > c.soft;
    EXPECT_EQ(result.exit_code, 0) << c.soft << " " << c.hard;
    EXPECT_EQ(result.output,
              std::string(c.line) + "|" + std::to_string(c.soft_after) + "|" + (raised ? "1" : "0"))
        << c.soft << " " << c.hard;
  }
}

TEST(EnsureStartFiles, RaisesASmallSoftLimitAsFarAsTheHardOneGoes) {
#ifdef VUZ_UNDER_I386_EMULATOR
  GTEST_SKIP() << "qemu-i386 spins for ever here";
#endif
  const struct {
    rlim_t soft, hard;
    const char* line;
    rlim_t soft_after;
  } cases[] = {
      {5, 4096, "", 64},
      {5, 40, "", 40},
      {20, 20, "", 20},
      {9, 9, "cannot start: at most 9 files may be open (ulimit -n), and this program needs 20", 9},
      {5, 19, "cannot start: at most 19 files may be open (ulimit -n), and this program needs 20",
       19},
      {1024, 4096, "", 1024},  // enough already: nothing changes
  };
  for (const auto& c : cases) {
    const ChildResult result = InChild([&](FILE* out) {
      if (!SetLimits(RLIMIT_NOFILE, c.soft, c.hard)) _exit(2);
      const std::string line = EnsureStartFiles();
      std::fprintf(out, "%s|%llu", line.c_str(),
                   static_cast<unsigned long long>(SoftLimit(RLIMIT_NOFILE)));
    });
    EXPECT_EQ(result.exit_code, 0) << c.soft << " " << c.hard;
    EXPECT_EQ(result.output, std::string(c.line) + "|" + std::to_string(c.soft_after))
        << c.soft << " " << c.hard;
  }
}

// The address space the toolkit's start needs free: two threads' stacks and 16 MiB (the test's
// own default stack of threads; 8 MiB each under the usual stack limit).
TEST(StartMemoryShortage, AsksOnlyUnderALimit) {
#ifdef VUZ_UNDER_EMULATOR
  GTEST_SKIP() << "qemu-user does not apply a program's address-space and stack limits";
#endif
  EXPECT_EQ(InChild([](FILE* out) {
              if (!SetLimits(RLIMIT_AS, RLIM_INFINITY, RLIM_INFINITY)) _exit(2);
              std::fputs(StartMemoryShortage().c_str(), out);
            }).output,
            "");
#if !defined(VUZ_ADDRESS_SANITIZER)
  const unsigned long long needed_mib = 2 * (DefaultThreadStack() >> 20) + 16;
  for (const unsigned long long spare_mib :
       {needed_mib / 2, needed_mib - 1, needed_mib + 1, needed_mib + 40}) {
    const ChildResult result = InChild([&](FILE* out) {
      const unsigned long long used_kib = UsedAddressSpaceKib();
      if (used_kib == 0 ||
          !SetLimits(RLIMIT_AS, (used_kib << 10) + (spare_mib << 20), RLIM_INFINITY))
        _exit(2);
      std::fputs(StartMemoryShortage().empty() ? "enough" : "short", out);
    });
    EXPECT_EQ(result.output, spare_mib < needed_mib ? "short" : "enough")
        << spare_mib << " MiB spare";
  }
#endif
}

TEST(ResourceShortage, SaysWhatIsShort) {
#ifdef VUZ_UNDER_EMULATOR
  GTEST_SKIP() << "qemu-user does not apply a program's address-space and stack limits";
#endif
  // Nothing short in the test's own process.
  EXPECT_EQ(InChild([](FILE* out) { std::fputs(ResourceShortage().c_str(), out); }).output, "");
#if !defined(VUZ_ADDRESS_SANITIZER)
  const ChildResult memory = InChild([](FILE* out) {
    // The address space now in use, from the kernel's own count, and 16 MiB more.
    const unsigned long long used_kib = UsedAddressSpaceKib();
    const rlim_t limit = (used_kib << 10) + (16 << 20);
    if (used_kib == 0 || !SetLimits(RLIMIT_AS, limit, RLIM_INFINITY)) _exit(2);
    std::fprintf(out, "%s|%llu", ResourceShortage().c_str(),
                 static_cast<unsigned long long>(limit >> 20));
  });
  ASSERT_EQ(memory.exit_code, 0);
  const std::string mib = memory.output.substr(memory.output.find('|') + 1);
  EXPECT_EQ(memory.output, "too little memory: the address space is limited to " + mib +
                               " MiB (ulimit -v)|" + mib);
#endif
  const ChildResult files = InChild([](FILE* out) {
    // Every descriptor up to the limit taken.
    const int pipe_fd = fileno(out);
    if (!SetLimits(RLIMIT_NOFILE, 16, 16)) _exit(2);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    const std::string shortage = ResourceShortage();
    for (const int fd : taken) close(fd);
    const std::string text = shortage + "|";
    if (write(pipe_fd, text.data(), text.size()) < 0) _exit(3);
  });
  EXPECT_EQ(files.exit_code, 0);
  EXPECT_EQ(files.output, "too few file descriptors: at most 16 may be open (ulimit -n)|");
}

}  // namespace
