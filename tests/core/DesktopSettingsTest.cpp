// Where the desktop keeps its regional format: the session's desktop, KDE's file and what it
// selects.
#include "DesktopSettings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "ScopedEnv.h"

namespace {

// The list is split at colons and each entry compared whole and case-sensitively: "KDEX:XKDE" and
// "gnome" give Other. Unknown entries are passed over, so "X-Custom:KDE" is Kde, and of two known
// ones the earlier wins: "KDE:GNOME" is Kde, "GNOME:KDE" is Gnome.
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
  for (const auto& c : cases) EXPECT_EQ(DesktopOf(c.list), c.desktop) << '"' << c.list << '"';
}

struct KdeCase {
  const char* text;
  const char* locale;
};

class KdeNumericLocaleTest : public testing::TestWithParam<KdeCase> {};

// The text goes in directly, with no file involved. The cases fix the order of choice: a non-empty
// LC_NUMERIC in [Formats] beats LANG, an empty one falls back to LANG, and of two LC_NUMERIC lines
// the later wins. The suffix [$i] is accepted, while a line with a language suffix such as [de]
// does not count.
TEST_P(KdeNumericLocaleTest, ReadsFormatsGroup) {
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
        KdeCase{"[Formats]\nLC_NUMERIC=de_DE.UTF-8\n[Other]\nLC_NUMERIC=en_US.UTF-8\n",
                "de_DE.UTF-8"},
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
  // With neither variable usable there is no folder to start from, and the answer is empty rather
  // than a path relative to the current folder.
  const ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(KdeLocaleFilePath(), "");
}

// A folder of the test's own, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp needs the six X at the end and overwrites them in place, hence a writable string
    // rather than a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "vuz-settings-XXXXXX").string();
    // On failure path_ stays empty, which Made() reports and the destructor takes as nothing to
    // remove.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    // The error_code overload reports a failed removal without throwing filesystem_error, which
    // would end the program if it left a destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string File(const char* name) const { return path_ + "/" + name; }
  bool Made() const { return !path_.empty(); }

 private:
  std::string path_;
};

// ReadSettingsFile(path, limit), given 5 s; a reading still blocked then is set free (its FIFO
// opened for writing and closed again, which ends a blocked open and read with nothing) and
// the test fails, rather than waiting for ever.
std::string ReadWithin5Seconds(const std::string& path, std::size_t limit) {
  // launch::async forces a thread of its own; a deferred task would run only inside get(), and the
  // 5 s limit would mean nothing. Capturing by reference works because get() below waits for the
  // task before the parameters go.
  auto reading = std::async(std::launch::async, [&] { return ReadSettingsFile(path, limit); });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << path << " was still being read after 5 s";
    for (int i = 0;
         i < 100 && reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready;
         ++i) {
      // On Linux, O_RDWR opens a FIFO at once even with no reader, where O_WRONLY with O_NONBLOCK
      // would fail with ENXIO. The loop repeats this up to 100 times, 50 ms apart, until the
      // reading ends.
      const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
  }
  return reading.get();
}

TEST(ReadSettingsFile, ReadsRegularFilesOnlyAndNeverBlocks) {
#ifdef VUZ_UNDER_I386_EMULATOR
  GTEST_SKIP() << "qemu-i386 spins for ever here";
#endif
  const TemporaryFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string text = "[Formats]\nLC_NUMERIC=de_DE.UTF-8\n";
  const std::string regular = folder.File("plasma-localerc");
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before any case reads it.
  std::ofstream(regular, std::ios::binary) << text;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link_to_fifo = folder.File("link-to-fifo");
  std::filesystem::create_symlink(fifo, link_to_fifo);
  const std::string link_to_regular = folder.File("link-to-regular");
  std::filesystem::create_symlink(regular, link_to_regular);

  // A limit of 10 keeps exactly the nine characters of "[Formats]" and its line break. Devices,
  // FIFOs, folders, missing files and an empty path all read as empty text.
  const struct {
    std::string path;
    std::size_t limit;
    std::string text;
  } cases[] = {
      {regular, 1 << 20, text},
      {regular, 10, text.substr(0, 10)},  // cut at the limit
      {link_to_regular, 1 << 20, text},   // a link to a file is the file
      {fifo, 1 << 20, ""},                // no writer: opening it for reading would block
      {link_to_fifo, 1 << 20, ""},
      {"/dev/zero", 1 << 20, ""},  // would give a megabyte of zeros
      {"/dev/null", 1 << 20, ""},
      {folder.File(""), 1 << 20, ""},  // a folder
      {folder.File("missing"), 1 << 20, ""},
      {"", 1 << 20, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadWithin5Seconds(c.path, c.limit), c.text) << c.path;
}

}  // namespace
