// The number settings: the one decimal separator of the process, and the rule that decides it.
//
// Every other file asks this one: the start-up reading (ReadLocaleSettings), the desktop's
// watcher (platform/shell, which only fetches the desktop's setting), the window (which passes
// DecimalSeparator() to the calculation). No toolkit here: the C library's locale data alone.
//
// The rule, in two steps:
//   1. The locale: a non-empty LC_ALL; else the desktop's setting (GNOME's region, KDE's
//      LC_NUMERIC), when there is one; else a non-empty LC_NUMERIC; else a non-empty LANG;
//      else "C".
//   2. The separator: that locale's decimal point by the C library, when the locale is
//      installed on this machine (generated: `locale -a` lists it) and its decimal point is one
//      byte. Otherwise "." — the one fallback, for "C" and "POSIX", for a locale that is not
//      installed, and for a decimal point of two bytes or more.
//
// A locale that is not installed gives "." because the C library gives every program of the
// session "." for it: it refuses to apply a missing locale and leaves the program in "C" (the
// shell warns "cannot change locale"; printf and every program that formats numbers through
// the C library show "."), and so does this program's own C library once the toolkit has called
// setlocale. The toolkit's locale data (QLocale) would answer "," for a missing nl_NL.UTF-8;
// that is not used, so that the program agrees with the locale the C library actually applies.
//
// Worked lines, with de_DE.UTF-8 installed and nl_NL.UTF-8 not:
//   LC_ALL=de_DE.UTF-8                        -> ","  (an installed locale)
//   LC_ALL=nl_NL.UTF-8                        -> "."  (missing: the fallback)
//   LC_NUMERIC=nl_NL.UTF-8, LANG=de_DE.UTF-8  -> "."  (LC_NUMERIC names the locale, missing)
//   LANG=nl_NL.UTF-8                          -> "."  (missing)
//   LANG=de_DE.UTF-8, desktop en_US.UTF-8     -> "."  (the desktop's setting wins over LANG)
//   LC_ALL=C, desktop de_DE.UTF-8             -> "."  (LC_ALL wins over the desktop)
//   LANG=C.UTF-8, desktop de_DE.UTF-8         -> ","
//   LANG=C.UTF-8, desktop nl_NL.UTF-8         -> "."  (the desktop names a missing locale)
//   LANG=ps_AF.UTF-8                          -> "."  (its decimal point is two bytes)
//   nothing set                               -> "."  ("C")
//
// Reading never changes the C library's global locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The values of LC_ALL, LC_NUMERIC and LANG ("" when unset).
struct LocaleEnvironment {
  std::string lc_all;
  std::string lc_numeric;
  std::string lang;

  // The values in this process's environment.
  static LocaleEnvironment FromProcess();
};

// Step 1: the locale name that decides the number format. LC_ALL is never set by a desktop
// session: it is an explicit override for one program (LC_ALL=C vuzurivov) and wins over the
// desktop's setting, which wins over what the session exported at login.
std::string NumericLocaleName(const LocaleEnvironment& environment,
                              std::string_view desktop_setting);

// Whether a desktop's setting can count at all: not when LC_ALL fixes the locale, in which case
// the desktop's store need not even be opened.
bool DesktopSettingCounts(const LocaleEnvironment& environment);

// Step 2: the decimal separator of the installed locale `name` (as in LC_NUMERIC=name): its
// decimal point when that is exactly one byte, else '.'. Empty when the C library does not
// have that locale.
std::optional<char> DecimalSeparatorOfLocale(const std::string& name);

// The whole rule: steps 1 and 2, with the fallback ".".
char DecimalSeparatorFor(const LocaleEnvironment& environment, std::string_view desktop_setting);

// The process-wide separator; "." until ReadLocaleSettings or SetDecimalSeparator runs.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The start-up reading, before any desktop setting is known: sets and returns
// DecimalSeparatorFor(the process's environment, no desktop setting).
char ReadLocaleSettings();
