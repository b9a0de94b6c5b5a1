/*
 * Turns a caught failure into text for the user. LastResortReportOf takes the longer path:
 * DescribeFailure rethrows the failure to read it, FailureOriginOf turns its raise address into
 * module and offset, and LastResortReportText joins the pieces. ErrorBoxText works alone and
 * decides on the closing full stop by another test than LastResortMessageText. Nothing is kept
 * between calls.
 */
#include "FailureReport.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ProgramFile.h"
#include "SysUtils.h"

namespace {

bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The byte whose code stands for the last character of `text` (not empty): the lead byte of
// its last UTF-8 sequence. A run of continuation bytes with no lead before it (not UTF-8)
// counts by its last byte.
unsigned char LastCharacterCode(std::string_view text) {
  std::size_t i = text.size() - 1;
  std::size_t continuations = 0;
  // A UTF-8 sequence has at most four bytes, hence at most three steps back; i > 0 stops the index
  // from wrapping. For "é" (C3 A9) one step lands on C3.
  while (IsUtf8Continuation(static_cast<unsigned char>(text[i])) && i > 0 && continuations < 3) {
    --i;
    ++continuations;
  }
  const auto lead = static_cast<unsigned char>(text[i]);
  // After a step back, a byte below 0xC2 cannot begin a sequence: for 'a' followed by 0x80 the
  // answer is 0x80, not 'a'.
  if (continuations > 0 && (lead < 0xC2 || IsUtf8Continuation(lead))) {
    return static_cast<unsigned char>(text.back());
  }
  return lead;
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Demangled(const char* mangled) {
  if (mangled == nullptr) return "unknown";
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so std::free must release it; when it fails,
  // the mangled name is used.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && LastCharacterCode(text) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string LastResortMessageText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::string LastResortReportText(std::string_view class_name, std::string_view module,
                                 std::uintptr_t offset, std::string_view message) {
  char address[2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(address, sizeof address, "%08llX", static_cast<unsigned long long>(offset));
  std::string text = "Exception ";
  text += class_name;
  text += " in module ";
  text += module;
  text += " at ";
  text += address;
  text += ".\n";
  text += LastResortMessageText(message);
  return text;
}

FailureOrigin FailureOriginOf(const void* address) {
  FailureOrigin origin{FileNameOf(ProgramFilePath()), 0};
  if (address == nullptr) return origin;
  Dl_info info{};
  link_map* module = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
      info.dli_fbase == nullptr) {
    return origin;
  }
  // Subtracting the load address makes the offset independent of where the module was loaded in
  // this run.
  origin.offset =
      reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  // The main program's entry has an empty name (dli_fname would then be argv[0]).
  const bool main_program =
      module != nullptr && (module->l_name == nullptr || module->l_name[0] == '\0');
  if (!main_program && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    origin.module = FileNameOf(info.dli_fname);
  }
  return origin;
}

FailureDescription DescribeFailure(const std::exception_ptr& failure) {
  FailureDescription description;
  try {
    // Handlers are tried in order, so Exception comes first and supplies its own class name and
    // raise address.
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    description.class_name = e.ClassName();
    description.message = e.Message();
    description.raise_address = e.RaiseAddress();
    description.is_exception = true;
    description.is_abort = dynamic_cast<const EAbort*>(&e) != nullptr;
  } catch (const std::exception& e) {
    description.class_name = Demangled(typeid(e).name());
    description.message = e.what();
  } catch (...) {
    // The type can be asked for only while the exception is being handled; a thrown int gives
    // "int" and an empty message.
    const std::type_info* type = abi::__cxa_current_exception_type();
    description.class_name = Demangled(type != nullptr ? type->name() : nullptr);
  }
  return description;
}

std::string LastResortReportOf(const std::exception_ptr& failure) {
  const FailureDescription description = DescribeFailure(failure);
  const FailureOrigin origin = FailureOriginOf(description.raise_address);
  return LastResortReportText(description.class_name, origin.module, origin.offset,
                              description.message);
}
