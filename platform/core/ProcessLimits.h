// The limits of the process (ulimit) that a start can run into: the stack, the address space
// and the open files. A start that cannot succeed under them ends with one line that says so,
// rather than with a crash, a hang or a diagnosis that blames the display.
#pragma once

#include <cstddef>
#include <string>

// The stack the program's start needs at least: the font configuration it reads parses with
// large buffers on the stack (under 64 KiB the start crashes there), and threads made later
// get the same size by default.
inline constexpr std::size_t kStartStack = 1 << 20;

// Before anything else of the program runs: when the soft stack limit is below kStartStack,
// raises it to kStartStack, or as far as the hard limit allows, and gives threads made from
// now on that size by default. Empty when the stack is then enough; else the line, without
// the program's name, that says it is not:
//   "cannot start: the stack is limited to 64 KiB (ulimit -s), and this program needs 256 KiB"
std::string EnsureStartStack();

// The stack below which no start can succeed (with the limit raised as far as it goes).
inline constexpr std::size_t kLeastStack = 256 << 10;

// The open files the start raises the soft limit to, when it is lower (as far as the hard limit
// allows), and the least it needs: under that the toolkit and its libraries fail in ways of
// their own as their files run out, some with a crash (GLib), some with a hang.
inline constexpr long kStartFiles = 64;
inline constexpr long kLeastFiles = 20;

// Before the toolkit starts: the soft limit of open files raised to kStartFiles when it is
// lower. Empty when the limit is then kLeastFiles or more; else the line, without the
// program's name, that says it is not:
//   "cannot start: at most 9 files may be open (ulimit -n), and this program needs 20"
std::string EnsureStartFiles();

// After a start has failed: what of the process's limits is short, in words, or empty when
// nothing is. Memory is short when 64 MiB more of address space cannot be had; file
// descriptors are when no other file can be opened.
//   "too little memory: the address space is limited to 97 MiB (ulimit -v)"
//   "too few file descriptors: at most 5 may be open (ulimit -n)"
// (File descriptors count as short when fewer than 16 more can be opened: the toolkit opens
// several at once while it loads a plugin, and closes them when that fails.)
std::string ResourceShortage();

// Before the toolkit starts: when the address space is limited (ulimit -v) and less of it is
// free than two threads' stacks and 16 MiB more, the shortage in words (as ResourceShortage
// says it), else empty. The toolkit's X11 platform starts two threads of its own at once and
// maps its libraries; on less than that it hangs, fails to allocate its images and glyphs, or
// crashes (Qt 6.11, a few MiB above the least it starts on), rather than failing with a
// message. Nothing is asked when the address space is not limited.
std::string StartMemoryShortage();

// From now on, memory that runs out where no handler catches it (the toolkit's painting, its
// event loop) ends the process with one line on standard error, "vuzurivov: cannot go on: "
// and the shortage, and exit code 1, in place of the C++ run time's abort. Any other
// exception that reaches std::terminate goes on to the handler before.
void EndOnMemoryExhaustion();
