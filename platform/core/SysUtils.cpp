#include "SysUtils.h"

// TODO(calc core): decimal separator storage and locale reading.
