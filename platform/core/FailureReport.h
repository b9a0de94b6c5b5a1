// The failure report's texts: the error box's text, and the last-resort report of a failure
// that nothing else caught (its class, the module and offset it was raised at, its message).
//
// Plain C++, so that it can be tested without a display; the boxes that show these texts are
// in platform/qt (FailureBox, LastResortReport).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// The text of the error box: `message`, with "." appended when the message is not empty and
// its last character's code is greater than that of ".". Messages are UTF-8; the code of a
// multi-byte character is that of its lead byte (0xC2 or more, so every non-ASCII ending gets
// the "."). "Деление на ноль" -> "Деление на ноль."; "Готово!" and "Стоп." stay as they are.
std::string ErrorBoxText(std::string_view message);

// The second line of the last-resort report: `message`, with "." appended when it is not
// empty and does not already end in ".".
std::string LastResortMessageText(std::string_view message);

// The whole last-resort report:
//   "Exception <class> in module <module> at <offset>.\n<message with its '.'>"
// where <offset> is the address relative to the module's start in upper-case hexadecimal,
// at least 8 digits ("0001A2F0").
std::string LastResortReportText(std::string_view class_name, std::string_view module,
                                 std::uintptr_t offset, std::string_view message);

// Where a code address lies: the file name (without directory) of the module that holds it
// and the address relative to that module's load address.
struct FailureOrigin {
  std::string module;
  std::uintptr_t offset = 0;
};

// Looks `address` up among the loaded modules (dladdr). The main program is named by the file
// /proc/self/exe points to, whatever argv[0] said. A null address, or one in no module, gives
// the program's file name and offset 0.
FailureOrigin FailureOriginOf(const void* address);

// What the last-resort report needs of a failure.
struct FailureDescription {
  std::string class_name;               // Exception::ClassName(), else the demangled C++ type
  std::string message;                  // Exception::Message() / what(); empty for other types
  const void* raise_address = nullptr;  // Exception::RaiseAddress(); null for other types
  bool is_exception = false;            // an Exception (the platform's failure classes)
  bool is_abort = false;                // an EAbort or a class derived from it
};

// Describes the failure `failure` holds (which must not be null): rethrows it and looks at it.
FailureDescription DescribeFailure(const std::exception_ptr& failure);

// The full last-resort report text of `failure`: class, module, offset and message.
std::string LastResortReportOf(const std::exception_ptr& failure);
