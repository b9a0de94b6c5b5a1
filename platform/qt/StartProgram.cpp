#include "StartProgram.h"

#include <cstdio>
#include <string>

#include "Application.h"
#include "Halt.h"
#include "LastResortReport.h"
#include "NumberSettings.h"
#include "ProcessLimits.h"
#include "StartRequest.h"
#include "SysUtils.h"
#include "TerminalRequest.h"

void StartProgram(int& argc, char** argv, const std::function<void()>& program_block) {
  const int start_request = TakeStartRequest(argc, argv);
  switch (TerminalRequestOf(argc, argv)) {
    case TerminalRequest::Help:
      Halt(WriteTerminalText(UsageText(), stdout));
    case TerminalRequest::Version:
      Halt(WriteTerminalText(VersionText(), stdout));
    case TerminalRequest::None:
      break;
  }
  // Before anything that needs the stack (the font configuration's parser has large frames)
  // or opens files.
  for (const std::string& shortage : {EnsureStartStack(), EnsureStartFiles()}) {
    if (shortage.empty()) continue;
    std::fprintf(stderr, "vuzurivov: %s\n", shortage.c_str());
    Halt(1);
  }
  EndOnMemoryExhaustion();
  ReadLocaleSettings();  // the environment's; the desktop's regional format follows with the
                         // watcher
  try {
    new TApplication(argc, argv,
                     start_request);  // reached through Application; the halt destroys it
    program_block();
  } catch (...) {
    ShowLastResortReport(std::current_exception());
    Halt(1);
  }
  Halt(0);
}
