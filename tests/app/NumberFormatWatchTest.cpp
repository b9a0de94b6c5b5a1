// The decimal separator follows the desktop's regional format: GNOME's GSettings key (through
// the memory backend, changed in-process) and KDE's plasma-localerc (rewritten in a temporary
// XDG_CONFIG_HOME). The test runs without LC_ALL and with LANG=C, so that the desktop's
// setting is what decides.
#include <gio/gio.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "NumberFormat.h"
#include "NumberSettings.h"

namespace {

void SetRegion(const char* region) {
  GSettings* settings = g_settings_new("org.gnome.system.locale");
  g_settings_set_string(settings, "region", region);
  g_settings_sync();
  g_object_unref(settings);
}

bool WriteFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(contents) == contents.size();
}

// Writes a new file and renames it over the old one, as KDE and most editors do.
bool ReplaceFile(const QString& path, const QByteArray& contents) {
  const QString temporary = path + QStringLiteral(".tmp-new");
  return WriteFile(temporary, contents) && std::rename(QFile::encodeName(temporary).constData(),
                                                       QFile::encodeName(path).constData()) == 0;
}

QByteArray KdeFile(const char* numeric) {
  return QByteArray("[Formats]\nLANG=en_US.UTF-8\nLC_NUMERIC=") + numeric + "\n";
}

// How often the event loop wakes up while the program sits idle for `ms` milliseconds.
int WakeupsWhileIdle(int ms) {
  int wakeups = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  const auto connection =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeups; });
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  return wakeups;
}

}  // namespace

class NumberFormatWatchTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void gnomeRegionAtStartup();
  void gnomeRegionChangeSetsTheSeparator();
  void lcAllFixesTheSeparator();
  void kdeFileAtStartup();
  void kdeFileChangeSetsTheSeparator();
  void kdeOtherFilesAreIgnored();
  void watchersDoNotWakeTheIdleProgram();
  void gnomeWithoutSchema();

 private:
  std::unique_ptr<QTemporaryDir> config_;
};

void NumberFormatWatchTest::init() {
  qunsetenv("LC_ALL");
  qunsetenv("LC_NUMERIC");
  qputenv("LANG", "C");
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  config_ = std::make_unique<QTemporaryDir>();
  QVERIFY(config_->isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
  if (!qEnvironmentVariableIsSet("VUZ_NO_SCHEMA")) SetRegion("");
  SetDecimalSeparator('?');
}

void NumberFormatWatchTest::cleanup() { config_.reset(); }

void NumberFormatWatchTest::gnomeRegionAtStartup() {
  if (qEnvironmentVariableIsSet("VUZ_NO_SCHEMA")) QSKIP("run without the schema");
  SetRegion("de_DE.UTF-8");
  QCOMPARE(ReadDesktopNumberSettings(), ',');
  QCOMPARE(DecimalSeparator(), ',');
  // The empty region means "as the language": the environment decides.
  SetRegion("");
  QCOMPARE(ReadDesktopNumberSettings(), '.');
  qputenv("LANG", "ru_RU.UTF-8");
  QCOMPARE(ReadDesktopNumberSettings(), ',');
  SetRegion("en_US.UTF-8");  // the desktop's setting wins over LANG
  QCOMPARE(ReadDesktopNumberSettings(), '.');
}

void NumberFormatWatchTest::gnomeRegionChangeSetsTheSeparator() {
  if (qEnvironmentVariableIsSet("VUZ_NO_SCHEMA")) QSKIP("run without the schema");
  SetRegion("en_US.UTF-8");
  DecimalSeparatorWatcher watcher;
  QVERIFY(watcher.WatchesGnome());
  QVERIFY(!watcher.WatchesKde());
  QCOMPARE(DecimalSeparator(), '.');
  QSignalSpy changes(&watcher, &DecimalSeparatorWatcher::separatorChanged);

  SetRegion("de_DE.UTF-8");
  QTRY_COMPARE(changes.count(), 1);
  QCOMPARE(changes.at(0).at(0).value<char>(), ',');
  QCOMPARE(DecimalSeparator(), ',');

  SetRegion("");  // back to the language's format: LANG=C
  QTRY_COMPARE(changes.count(), 2);
  QCOMPARE(DecimalSeparator(), '.');

  SetRegion("ru_RU.UTF-8");
  QTRY_COMPARE(changes.count(), 3);
  QCOMPARE(DecimalSeparator(), ',');
}

void NumberFormatWatchTest::lcAllFixesTheSeparator() {
  if (qEnvironmentVariableIsSet("VUZ_NO_SCHEMA")) QSKIP("run without the schema");
  qputenv("LC_ALL", "C");
  SetRegion("de_DE.UTF-8");
  QCOMPARE(ReadDesktopNumberSettings(), '.');
  DecimalSeparatorWatcher watcher;
  QVERIFY(!watcher.WatchesGnome());
  QCOMPARE(DecimalSeparator(), '.');
  qputenv("LC_ALL", "de_DE.UTF-8");
  QCOMPARE(ReadDesktopNumberSettings(), ',');
}

void NumberFormatWatchTest::kdeFileAtStartup() {
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  const QString file = QDir(config_->path()).filePath(QStringLiteral("plasma-localerc"));
  QCOMPARE(ReadDesktopNumberSettings(), '.');  // no file: the environment
  QVERIFY(WriteFile(file, KdeFile("de_DE.UTF-8")));
  QCOMPARE(ReadDesktopNumberSettings(), ',');
  QVERIFY(WriteFile(file, "[Formats]\nLANG=ru_RU.UTF-8\n"));  // the region alone
  QCOMPARE(ReadDesktopNumberSettings(), ',');
}

void NumberFormatWatchTest::kdeFileChangeSetsTheSeparator() {
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  const QString file = QDir(config_->path()).filePath(QStringLiteral("plasma-localerc"));
  QVERIFY(WriteFile(file, KdeFile("de_DE.UTF-8")));
  DecimalSeparatorWatcher watcher;
  QVERIFY(watcher.WatchesKde());
  QVERIFY(!watcher.WatchesGnome());
  QCOMPARE(DecimalSeparator(), ',');
  QSignalSpy changes(&watcher, &DecimalSeparatorWatcher::separatorChanged);

  // Each way the file changes, in turn; each is seen and sets the separator.
  enum class Change { kRewrite, kRename, kRemove };
  const struct {
    const char* what;
    Change change;
    const char* numeric;  // the file's LC_NUMERIC
    char separator;
  } steps[] = {
      {"rewritten in place", Change::kRewrite, "en_US.UTF-8", '.'},
      {"replaced by a rename", Change::kRename, "ru_RU.UTF-8", ','},
      {"gone: the environment (LANG=C)", Change::kRemove, nullptr, '.'},
      {"and there again", Change::kRewrite, "de_DE.UTF-8", ','},
      // After a rename the watch still holds.
      {"renamed over again", Change::kRename, "en_US.UTF-8", '.'},
      {"and once more", Change::kRename, "ru_RU.UTF-8", ','},
  };
  for (const auto& step : steps) {
    changes.clear();
    switch (step.change) {
      case Change::kRewrite:
        QVERIFY2(WriteFile(file, KdeFile(step.numeric)), step.what);
        break;
      case Change::kRename:
        QVERIFY2(ReplaceFile(file, KdeFile(step.numeric)), step.what);
        break;
      case Change::kRemove:
        QVERIFY2(QFile::remove(file), step.what);
        break;
    }
    QTRY_VERIFY2(!changes.isEmpty(), step.what);
    QVERIFY2(DecimalSeparator() == step.separator,
             (QByteArray(step.what) + ": the separator is '" + DecimalSeparator() + "', not '" +
              step.separator + "'")
                 .constData());
  }
}

void NumberFormatWatchTest::kdeOtherFilesAreIgnored() {
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  const QDir dir(config_->path());
  DecimalSeparatorWatcher watcher;
  QVERIFY(watcher.WatchesKde());
  QSignalSpy changes(&watcher, &DecimalSeparatorWatcher::separatorChanged);
  QVERIFY(WriteFile(dir.filePath(QStringLiteral("kdeglobals")), "[General]\nx=1\n"));
  QVERIFY(WriteFile(dir.filePath(QStringLiteral("plasma-localerc.lock")), ""));
  QVERIFY(ReplaceFile(dir.filePath(QStringLiteral("plasma-localerc~")), KdeFile("de_DE.UTF-8")));
  QTest::qWait(200);
  QCOMPARE(changes.count(), 0);
  // The file itself, written after them, is seen: the watch was working all along.
  QVERIFY(WriteFile(dir.filePath(QStringLiteral("plasma-localerc")), KdeFile("de_DE.UTF-8")));
  QTRY_VERIFY(!changes.isEmpty());
  QCOMPARE(DecimalSeparator(), ',');
}

void NumberFormatWatchTest::watchersDoNotWakeTheIdleProgram() {
  // The baseline: an idle loop that nothing watches wakes only for the timer that ends it.
  QTest::qWait(100);
  const int baseline = WakeupsWhileIdle(1500);
  {
    DecimalSeparatorWatcher gnome;
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    DecimalSeparatorWatcher kde;
    QVERIFY(kde.WatchesKde());
    QTest::qWait(100);  // what their start left queued
    const int watched = WakeupsWhileIdle(1500);
    // A watcher that polled, even once a second, would add a wake-up or more.
    QVERIFY2(
        watched <= baseline,
        qPrintable(
            QStringLiteral("%1 wake-ups idle, %2 without watchers").arg(watched).arg(baseline)));
  }
}

void NumberFormatWatchTest::gnomeWithoutSchema() {
  if (!qEnvironmentVariableIsSet("VUZ_NO_SCHEMA")) {
    // GLib reads where the schemas are once a process: run with the schema, this case runs in
    // a child of its own that has none (no GSETTINGS_SCHEMA_DIR, no schema directory in the
    // data directories).
    const QTemporaryDir no_data;
    QVERIFY(no_data.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
    environment.insert(QStringLiteral("VUZ_NO_SCHEMA"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), no_data.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), no_data.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("gnomeWithoutSchema")});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : NumberFormatWatchTest::gnomeWithoutSchema()"),
             output.constData());
    return;
  }
  // No schema of GNOME's: nothing aborts, the environment decides, GNOME is not watched.
  qputenv("LANG", "de_DE.UTF-8");
  QCOMPARE(ReadDesktopNumberSettings(), ',');
  DecimalSeparatorWatcher watcher;
  QVERIFY(!watcher.WatchesGnome());
  QCOMPARE(DecimalSeparator(), ',');
}

QTEST_GUILESS_MAIN(NumberFormatWatchTest)
#include "NumberFormatWatchTest.moc"
