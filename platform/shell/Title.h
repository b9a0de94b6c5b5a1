// The program's title, and the toolkit's application name kept from captioning the window.
#pragma once

#include <QString>

#include <string_view>

// The program's title, from the path of its program file (UTF-8, as /proc/self/exe gives it):
//   1. everything up to and including the last "/" removed, however long the path;
//   2. the name cut after its first 255 characters (Unicode code points, so that no
//      character is split; bytes that are not UTF-8 count as one character each, shown as
//      U+FFFD);
//   3. cut at its first ".";
//   4. every character after the first lower-cased by Unicode rules; the first keeps its case.
// "/usr/bin/CALC.EXE" -> "Calc", "/opt/x/.hidden" -> "".
QString ApplicationTitle(std::string_view program_path);

// Makes QCoreApplication::applicationName() empty. The toolkit captions a window whose caption
// is empty with that name, which is by default the program file's name (".hidden" for the
// program file ".hidden", whose title is empty); with the name empty, the caption stays empty.
// `argv` is the array the QApplication was made with (its argv[0] is restored).
void ClearApplicationName(char** argv);
