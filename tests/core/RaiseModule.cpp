// A shared object that raises a failure, for the test of where a failure comes from.
#include "SysUtils.h"

extern "C" [[gnu::noinline]] void RaiseFromModule() {
  Raise(EConvertError("'x' is not a valid floating point value"));
}
