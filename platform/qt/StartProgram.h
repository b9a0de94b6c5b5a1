// The program's start: the entry hands its program block to StartProgram.
//
//   int main(int argc, char** argv) {
//     return StartProgram(argc, argv, [] {
//       Application->Initialize();
//       Application->CreateForm(Form1);
//       Application->Run();
//       Halt(0);
//     });
//   }
#pragma once

#include <functional>

// Starts the platform and runs the program block. In this order: the start request is taken
// out of the command line (before Qt sees its own options); --help (-h) or --version prints
// the usage or the version on standard output and ends the process with exit code 0 (1, said
// on standard error, when standard output cannot be written), before anything of the toolkit
// starts; the stack and the open files the start needs are made sure of, as far as the hard
// limits let them be (else one line on standard error says which limit is short, and exit code
// 1: EnsureStartStack, EnsureStartFiles in ProcessLimits.h), and memory that runs out where no
// handler catches it ends the process with one line too (EndOnMemoryExhaustion); the number
// settings are read, and the application object is created, with the start request; then
// `program_block` runs. A failure that escapes it gets the last-resort report and the halt with
// exit code 1. When the block returns, the halt with exit code 0. Never returns.
[[noreturn]] void StartProgram(int& argc, char** argv, const std::function<void()>& program_block);
