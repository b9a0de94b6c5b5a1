// Where the desktop keeps its regional format: the session's desktop, KDE's file and what it
// selects.
#include "DesktopSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "ScopedEnv.h"

namespace {

// Checks how the desktop is told from a colon-separated list, and how KDE's regional format file
// is found and read. The first two parts are tables of text and expected answer and use no
// environment or files. The path test works through environment variables instead, stacking
// ScopedEnv objects so that each step builds on the ones before it.
TEST(DesktopOf, WholeEntriesAndTheFirstKnownOneDecides) {
  const struct {
    const char* list;
    Desktop desktop;
  } cases[] = {
      {"KDE", Desktop::Kde},
      {"X-Custom:KDE", Desktop::Kde},
      {"KDE:Plasma", Desktop::Kde},
      {"GNOME", Desktop::Gnome},
      {"ubuntu:GNOME", Desktop::Gnome},
      {"GNOME-Flashback:GNOME", Desktop::Gnome},
      {"GNOME-Classic:GNOME", Desktop::Gnome},
      {"Unity", Desktop::Gnome},
      {"Budgie:GNOME", Desktop::Gnome},
      {"KDE:GNOME", Desktop::Kde},
      {"GNOME:KDE", Desktop::Gnome},
      {"XFCE", Desktop::Other},
      {"X-Cinnamon", Desktop::Other},
      {"LXQt", Desktop::Other},
      {"KDEX:XKDE", Desktop::Other},
      {"gnome", Desktop::Other},
      {"GNOMEX", Desktop::Other},
      {":", Desktop::Other},
      {"", Desktop::Other},
  };
  // "KDE:GNOME" gives Kde and "GNOME:KDE" gives Gnome, as order decides; "KDEX:XKDE" gives Other,
  // as part of an entry does not match. The quotes keep the empty list visible in a failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(DesktopOf(c.list), c.desktop) << '"' << c.list << '"';
}

struct KdeCase {
  const char* text;
  // Empty when the text selects no locale.
  const char* locale;
};

class KdeNumericLocaleTest : public testing::TestWithParam<KdeCase> {};

TEST_P(KdeNumericLocaleTest, ReadsFormatsGroup) {
  // Within [Formats] a non-empty LC_NUMERIC beats LANG, whichever comes first, and the last of two
  // LC_NUMERIC lines wins. The key with "[$i]" still counts, while the one with "[de]" is ignored.
  EXPECT_EQ(KdeNumericLocale(GetParam().text), GetParam().locale);
}

INSTANTIATE_TEST_SUITE_P(
    Files, KdeNumericLocaleTest,
    testing::Values(
        KdeCase{"[Formats]\nLANG=en_US.UTF-8\nLC_NUMERIC=de_DE.UTF-8\n", "de_DE.UTF-8"},
        KdeCase{"[Formats]\nLANG=ru_RU.UTF-8\n", "ru_RU.UTF-8"},
        KdeCase{"[Translations]\nLANGUAGE=de\n\n[Formats]\nLC_TIME=en_GB.UTF-8\n"
                "LC_NUMERIC=fr_FR.UTF-8\nLC_MONETARY=de_CH.UTF-8\n",
                "fr_FR.UTF-8"},
        KdeCase{"[Other]\nLC_NUMERIC=de_DE.UTF-8\n[Formats]\nLANG=en_US.UTF-8\n", "en_US.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC=de_DE.UTF-8\n[Other]\nLC_NUMERIC=en_US.UTF-8\n", "de_DE.UTF-8"},
        KdeCase{"# comment\r\n[Formats]\r\n  LC_NUMERIC = de_DE.UTF-8  \r\n", "de_DE.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC[$i]=de_DE.UTF-8\n", "de_DE.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC[de]=de_DE.UTF-8\n", ""},
        KdeCase{"[Formats]\nLC_NUMERIC=de_DE.UTF-8\nLC_NUMERIC=ru_RU.UTF-8", "ru_RU.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC=\nLANG=ru_RU.UTF-8\n", "ru_RU.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC\n", ""}, KdeCase{"", ""}));

TEST(KdeLocaleFilePath, IsInXdgConfigHomeElseHomeConfig) {
  const ScopedEnv home("HOME", "/home/student");
  const ScopedEnv config_home("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(KdeLocaleFilePath(), "/tmp/cfg/plasma-localerc");
  // Not absolute: ignored, as the XDG rules say.
  const ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
  EXPECT_EQ(KdeLocaleFilePath(), "/home/student/.config/plasma-localerc");
  const ScopedEnv no_config_home("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(KdeLocaleFilePath(), "/home/student/.config/plasma-localerc");
  const ScopedEnv no_home("HOME", nullptr);
  // With both variables unset there is no directory to start from, so the path is empty rather
  // than relative to the working directory.
  EXPECT_EQ(KdeLocaleFilePath(), "");
}

}  // namespace
