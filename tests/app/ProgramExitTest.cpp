// How the program ends and how it starts, by running its program block (ProgramChild) as a
// child process: exit codes of "Выход", the close, the session's end and a failing start;
// the halt destroying the window after the loop; the start request's window states.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../AddressSanitizer.h"

namespace {

struct Run {
  int exit_code = -1;
  bool crashed = false;
  QString output;
};

QProcess* StartChild(const QString& action, const QStringList& arguments,
                     QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                     const QString& platform = QStringLiteral("offscreen")) {
  auto* child = new QProcess;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VUZ_CHILD", action);
  environment.insert("QT_QPA_PLATFORM", platform);
  environment.insert("LC_ALL", "C");
  child->setProcessEnvironment(environment);
  child->setProcessChannelMode(channels);
  child->start(QStringLiteral(VUZ_PROGRAM_CHILD), arguments);
  return child;
}

Run Finish(QProcess* child) {
  Run run;
  if (!child->waitForFinished(20000)) child->kill();
  child->waitForFinished(2000);
  run.exit_code = child->exitCode();
  run.crashed = child->exitStatus() != QProcess::NormalExit;
  run.output = QString::fromUtf8(child->readAllStandardOutput());
  delete child;
  return run;
}

// Reads the child's output until `line` has come (or the time is up); returns all of it.
QString WaitForLine(QProcess* child, const QString& line, QByteArray& seen) {
  for (int i = 0; i < 200 && !seen.contains(line.toUtf8()); ++i) {
    child->waitForReadyRead(100);
    seen += child->readAllStandardOutput();
  }
  return QString::fromUtf8(seen);
}

}  // namespace

class ProgramExitTest : public QObject {
  Q_OBJECT

 private slots:
  void ends_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // a pattern over the whole output

    // From inside the click: no close event, no end of the loop; the halt destroys the window.
    QTest::newRow("Выход") << "exit" << 0 << "^ready: \nhalt: 0 components, 0 windows visible\n$";
    // The normal end: the loop ends with the window still shown; the halt destroys it.
    QTest::newRow("close") << "close" << 0
                           << "^ready: \nclose event\nloop ended, window shown\nhalt: 0 "
                              "components, 0 windows visible\n$";
    // The X session manager's "die" sends Qt's quit event, which closes the windows.
    QTest::newRow("session manager's quit") << "quit" << 0
                                            << "^ready: \nclose event\nloop ended, window "
                                               "shown\nhalt: 0 components, 0 windows visible\n$";
    // The display server gone with the box up: nothing more runs, exit code 1, whichever
    // platform says it.
    QTest::newRow("X11 connection broke") << "broken-x11" << 1 << "^ready: \nbox up\n$";
    QTest::newRow("Wayland connection broke") << "broken-wayland" << 1 << "^ready: \nbox up\n$";
    // Outside the loop: the last-resort report, Form1's variable reset, exit code 1.
    QTest::newRow("failing start")
        << "fail" << 1
        << "^reference reset: yes\n"
           "box caption: Application Error\n"
           "box text: Exception EComponentError in module vuz_program_child at [0-9A-F]{8}\\.\n"
           "Form1: the layout is broken\\.\n"
           "box: icon critical, buttons OK, owner none, modality application\n"
           "halt: 0 components, 0 windows visible\n$";
  }

  void ends() {
    QFETCH(QString, action);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const Run run = Finish(StartChild(action, {}));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exit_code, exitCode);
    QVERIFY2(QRegularExpression(output).match(run.output).hasMatch(), qPrintable(run.output));
  }

  void sessionEnd_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("waitFor");
    QTest::addColumn<QString>("output");

    QTest::newRow("SIGTERM")
        << "wait" << SIGTERM << "ready"
        << "^ready: \nloop ended, window shown\nhalt: 0 components, 0 windows visible\n$";
    QTest::newRow("SIGHUP")
        << "wait" << SIGHUP << "ready"
        << "^ready: \nloop ended, window shown\nhalt: 0 components, 0 windows visible\n$";
    // The box's own loop ends too; the run step returns and the halt follows.
    QTest::newRow("SIGTERM while the error box is up")
        << "box-wait" << SIGTERM << "box up"
        << "^ready: \nbox up\nthe box was dismissed\nloop ended, window shown\n"
           "halt: 0 components, 0 windows visible\n$";
  }

  // The end of the user's session: the terminate request, exit code 0.
  void sessionEnd() {
    QFETCH(QString, action);
    QFETCH(int, signal);
    QFETCH(QString, waitFor);
    QFETCH(QString, output);
    QProcess* child = StartChild(action, {});
    QVERIFY(child->waitForStarted());
    QByteArray seen;
    const QString before = WaitForLine(child, waitFor, seen);
    QVERIFY2(before.contains(waitFor), qPrintable(before));
    QTest::qWait(100);  // the child is waiting in its loop
    ::kill(static_cast<pid_t>(child->processId()), signal);
    Run run = Finish(child);
    run.output.prepend(QString::fromUtf8(seen));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(QRegularExpression(output).match(run.output).hasMatch(), qPrintable(run.output));
  }

  // (The offscreen platform activates every window it shows, so only the state is checked
  // here; that a minimised start does not take the focus is checked under Xvfb, through the
  // hints the window manager gets.)
  void startRequest_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    QTest::newRow("none") << QStringList() << "^ready: \nstate: normal visible active\n";
    QTest::newRow("3 maximised") << QStringList{"--show-command=3"}
                                 << "^ready: \nstate: maximized visible active\n";
    QTest::newRow("7 minimised without activation, restored normal")
        << QStringList{"-show-command", "7", "keep-me"}
        << "^ready: keep-me\nstate: minimized visible (in)?active\nrestored: normal visible ";
    QTest::newRow("1 normal") << QStringList{"--show-command", "1"}
                              << "^ready: \nstate: normal visible active\n";
    QTest::newRow("6 normal") << QStringList{"--show-command=6"}
                              << "^ready: \nstate: normal visible active\n";
    QTest::newRow("malformed normal")
        << QStringList{"--show-command=3x"} << "^ready: \nstate: normal visible active\n";
  }

  // The option is taken out before Qt sees the arguments; the main window opens as it asks.
  void startRequest() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const Run run = Finish(StartChild("state", arguments));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(QRegularExpression(output).match(run.output).hasMatch(), qPrintable(run.output));
  }

  // A style sheet given at the start (-stylesheet) reaches the main window while it is being
  // built: its scroll bars' style changes come to the window before the form is there. (On the
  // platform the test itself runs on: under X11 the default style takes the sheet's path that
  // shows it, offscreen it does not.)
  void styleSheetAtStart_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("a label's colour") << "QLabel { color: blue }";
    QTest::newRow("the scroll bars") << "QScrollBar { width: 20px; background: yellow }";
    QTest::newRow("every widget") << "* { font-size: 14px }";
  }

  void styleSheetAtStart() {
    QFETCH(QString, sheet);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath("sheet.qss"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sheet.toUtf8() + "\n");
    file.close();
    const Run run = Finish(StartChild("state", {"-stylesheet", file.fileName()},
                                      QProcess::ForwardedErrorChannel,
                                      qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen")));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(QRegularExpression("^ready: [^\n]*\nstate: normal visible active\n")
                 .match(run.output)
                 .hasMatch(),
             qPrintable(run.output));
  }

  // A FIFO in place of KDE's file of the regional format, there at the start or put there
  // while the program runs (renamed over the file, as KDE writes it): the program goes on as
  // with no setting, and ends at SIGTERM as ever.
  void kdeSettingsFileThatIsAFifo_data() {
    QTest::addColumn<bool>("atStart");
    QTest::newRow("at the start") << true;
    QTest::newRow("while the program runs") << false;
  }

  void kdeSettingsFileThatIsAFifo() {
    QFETCH(bool, atStart);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString file = config.filePath("plasma-localerc");
    const QString fifo = config.filePath(atStart ? "plasma-localerc" : "fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    if (!atStart) {
      QFile settings(file);
      QVERIFY(settings.open(QIODevice::WriteOnly));
      settings.write("[Formats]\nLC_NUMERIC=de_DE.UTF-8\n");
    }
    auto* child = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VUZ_CHILD", "wait");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CURRENT_DESKTOP", "KDE");
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("LANG", "C.UTF-8");
    environment.remove("LC_ALL");  // which would keep the desktop's file from being read
    environment.remove("LC_NUMERIC");
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QStringLiteral(VUZ_PROGRAM_CHILD), {});
    QVERIFY(child->waitForStarted());
    QByteArray seen;
    const QString before = WaitForLine(child, "ready", seen);
    if (!before.contains("ready")) {
      Finish(child);  // killed: it would wait in its open() for ever
      QFAIL(qPrintable("the program did not start: " + before));
    }
    if (!atStart) {
      QVERIFY(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(file).constData()) ==
              0);
      QTest::qWait(300);  // the watcher has seen the rename and read the file again
    }
    ::kill(static_cast<pid_t>(child->processId()), SIGTERM);
    Run run = Finish(child);
    run.output.prepend(QString::fromUtf8(seen));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.output.contains("loop ended, window shown\n"), qPrintable(run.output));
  }

  // Under the process's limits (ulimit) a start either succeeds or ends with one line that says
  // which limit is short and exit code 1: never a crash, a hang, or a line that blames the
  // display. Each row tries a range of limits, since how much a start needs depends on the
  // toolkit's version and the machine. Offscreen, and under X11 in the test's X11 run (where
  // the accessibility bridge waits for a thread of its own, which a short address space keeps
  // from being made).
  void startUnderLimits_data() {
    QTest::addColumn<int>("resource");
    QTest::addColumn<QList<qulonglong>>("limits");  // soft limits, each a run
    QTest::addColumn<bool>("hardToo");              // the hard limit set to the soft one
    QTest::addColumn<QString>("failure");           // the one line of a start that fails
    const QString thread = "( \\(the toolkit could not create a thread\\))?\n$";
#if !defined(VUZ_ADDRESS_SANITIZER)
    QList<qulonglong> spaces;
    for (qulonglong mib = 60; mib <= 200; mib += 10) spaces << (mib << 20);
    QTest::newRow("ulimit -v 60 to 200 MiB")
        << int(RLIMIT_AS) << spaces << false
        << "(^|\n)vuzurivov: cannot (start|go on): too little memory: the address space is limited "
           "to [0-9]+ MiB "
           "\\(ulimit -v\\)" +
               thread;
#endif
    QList<qulonglong> files;
    for (qulonglong count = 3; count <= 40; ++count) files << count;
    QTest::newRow("ulimit -n 3 to 40") << int(RLIMIT_NOFILE) << files << true
                                       << "^vuzurivov: cannot start: at most [0-9]+ files may be "
                                          "open \\(ulimit -n\\), and this program needs 20\n$";
    // The soft limit alone is raised for the start.
    QTest::newRow("ulimit -Sn 3 to 40") << int(RLIMIT_NOFILE) << files << false << "^$";
    // The soft limit alone is raised for the start, as far as the hard one lets it. (Under
    // about 32 KiB, with a large environment, the dynamic loader itself may crash, before the
    // program begins.)
    QTest::newRow("ulimit -Ss 48 to 255 KiB")
        << int(RLIMIT_STACK) << QList<qulonglong>{48 << 10, 64 << 10, 128 << 10, 255 << 10} << false
        << "^$";
    QTest::newRow("ulimit -s 48 to 255 KiB")
        << int(RLIMIT_STACK) << QList<qulonglong>{48 << 10, 64 << 10, 128 << 10, 255 << 10} << true
        << "^vuzurivov: cannot start: the stack is limited to [0-9]+ KiB \\(ulimit -s\\), and this "
           "program needs 256 KiB\n$";
  }

  void startUnderLimits() {
    QFETCH(int, resource);
    QFETCH(QList<qulonglong>, limits);
    QFETCH(bool, hardToo);
    QFETCH(QString, failure);
    int started = 0;
    int refused = 0;
    for (const qulonglong limit : limits) {
      QProcess child;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("VUZ_CHILD", "state");
      environment.insert("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"));
      environment.insert("LC_ALL", "C");
      child.setProcessEnvironment(environment);
      child.setChildProcessModifier([resource, limit, hardToo] {
        struct rlimit value;
        getrlimit(resource, &value);
        value.rlim_cur = limit;
        if (hardToo) value.rlim_max = limit;
        if (setrlimit(resource, &value) != 0) _exit(2);
      });
      child.start(QStringLiteral(VUZ_PROGRAM_CHILD), {});
      QVERIFY(child.waitForStarted());
      const bool ended = child.waitForFinished(20000);
      if (!ended) child.kill();
      child.waitForFinished(2000);
      const QString out = QString::fromUtf8(child.readAllStandardOutput());
      const QString err = QString::fromUtf8(child.readAllStandardError());
      const QString what = QString("limit %1: exit code %2, stdout:\n%3stderr:\n%4")
                               .arg(limit)
                               .arg(child.exitCode())
                               .arg(out, err);
      QVERIFY2(ended, qPrintable("hangs at " + what));
      QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("crashed at " + what));
      // The dynamic loader itself, before any of the program, may find too little memory.
      if (child.exitCode() == 127 && err.contains("error while loading shared libraries")) continue;
      if (child.exitCode() == 0) {
        QVERIFY2(out.contains("\nstate: normal visible"), qPrintable(what));
        ++started;
      } else {
        QCOMPARE(child.exitCode(), 1);
        // The line that says why comes last (a start that went on a while may have said more).
        QVERIFY2(QRegularExpression(failure).match(err).hasMatch(), qPrintable(what));
        QVERIFY2(!err.contains("display"), qPrintable(what));
        ++refused;
      }
    }
    // A row whose starts all fail (or all succeed) says so in its pattern.
    qInfo("%d started, %d refused", started, refused);
    if (failure == "^$") QCOMPARE(refused, 0);
  }

  // (Under X11 only.) A display whose server answers but has no such screen is named as that,
  // not as a server that is not there.
  void missingScreen() {
    const QString display = qEnvironmentVariable("DISPLAY");
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || display.isEmpty())
      QSKIP("needs an X server");
    const QString server = display.section('.', 0, 0);
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", server + ".7");
    variables.insert("LC_ALL", "C");
    child.setProcessEnvironment(variables);
    child.start(QStringLiteral(VUZ_PROGRAM), {});
    QVERIFY(child.waitForFinished(20000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("crashed; stderr: " + err));
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(err, "vuzurivov: cannot open display: the X server at " + server +
                      " has no screen 7 (its only screen is " + server +
                      ".0); check DISPLAY, or run this program in a graphical session\n");
  }

  // A QT_SCALE_FACTOR the toolkit makes no window at (or one of a million pixels, after half
  // a minute) is left out, with a line that says so: the window comes up at the usual scale.
  void unusableScaleFactor_data() {
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"0", "nan", "inf", "1e-300", "1000"}) QTest::newRow(scale) << scale;
  }

  void unusableScaleFactor() {
    QFETCH(QString, scale);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VUZ_CHILD", "state");
    environment.insert("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"));
    environment.insert("QT_SCALE_FACTOR", scale);
    environment.insert("LC_ALL", "C");
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(VUZ_PROGRAM_CHILD), {});
    QVERIFY(child.waitForFinished(20000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.contains("\nstate: normal visible active\n"), qPrintable(out + err));
    QVERIFY2(err.startsWith("vuzurivov: QT_SCALE_FACTOR=" + scale +
                            " ignored: a scale factor is a number from 0.1 to 16\n"),
             qPrintable(err));
  }

  // (Under X11, with xrandr, last: it leaves the display so.) A display left without monitors,
  // its screen made smaller than its only output and then larger again: the error box is
  // mapped all the same, with a size.
  void boxOnADisplayWithoutMonitors() {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" ||
        qEnvironmentVariable("DISPLAY").isEmpty())
      QSKIP("needs an X server");
    if (QStandardPaths::findExecutable("xrandr").isEmpty())
      QSKIP("xrandr (x11-xserver-utils) is not installed");
    QProcess::execute("xrandr", {"--fb", "200x100"});  // fails for the output, having turned it off
    QProcess::execute("xrandr", {"--fb", "1280x1024"});
    QProcess monitors;
    monitors.start("xrandr", {"--listmonitors"});
    QVERIFY(monitors.waitForFinished(10000));
    QVERIFY2(monitors.readAllStandardOutput().startsWith("Monitors: 0"),
             "the display still has a monitor");
    const Run run = Finish(StartChild("box-map", {}, QProcess::ForwardedErrorChannel, "xcb"));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(
        QRegularExpression("\nbox: mapped, [1-9][0-9]*x[1-9][0-9]*\n").match(run.output).hasMatch(),
        qPrintable(run.output));
  }

  // The real program where no display is to be had: --help and --version answer on standard
  // output without the toolkit; any other start says in one line what is missing, exit code 1,
  // without the toolkit's messages or its abort. Each row starts from an environment without
  // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM and XDG_SESSION_TYPE, and an empty runtime folder.
  void withoutDisplay_data() {
    QTest::addColumn<QString>("program");  // "program" or "child" (ProgramChild, action "state")
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // NAME=VALUE
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // a pattern over standard output
    QTest::addColumn<QString>("errors");  // a pattern over standard error

    const QString usage =
        "^Usage: vuzurivov \\[--show-command=N\\] .*--version .*vuzurivov\\(1\\).*\n$";
    QTest::newRow("--help") << "program" << QStringList{"--help"} << QStringList() << 0 << usage
                            << "^$";
    QTest::newRow("-h") << "program" << QStringList{"-h"} << QStringList() << 0 << usage << "^$";
    QTest::newRow("--version") << "program" << QStringList{"--version"} << QStringList() << 0
                               << "^vuzurivov [0-9]+\\.[0-9]+\\.[0-9]+\n$"
                               << "^$";
    QTest::newRow("--help among other options")
        << "program" << QStringList{"--show-command=3", "-platform", "xcb", "--help"}
        << QStringList() << 0 << usage << "^$";

    const QString fix = "; run this program in a graphical session\n$";
    QTest::newRow("nothing set") << "program" << QStringList() << QStringList() << 1 << "^$"
                                 << "^vuzurivov: cannot open display: DISPLAY is not set" + fix;
    QTest::newRow("Wayland session, nothing set")
        << "program" << QStringList() << QStringList{"XDG_SESSION_TYPE=wayland"} << 1 << "^$"
        << "^vuzurivov: cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set" + fix;
    // Displays that are named but do not answer: the toolkit tries, and fails.
    const QString display = UnusedDisplay();
    QTest::newRow("DISPLAY without an X server")
        << "program" << QStringList() << QStringList{"DISPLAY=" + display} << 1 << "^$"
        << "^vuzurivov: cannot open display: no X server accepts the connection at " + display +
               "; check DISPLAY, or run this program in a graphical session\n$";
    QTest::newRow("-display without an X server")
        << "program" << QStringList{"-display", display} << QStringList() << 1 << "^$"
        << "^vuzurivov: cannot open display: no X server accepts the connection at " + display +
               "; ";
    QTest::newRow("WAYLAND_DISPLAY without a compositor")
        << "program" << QStringList()
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=vuz-no-compositor"} << 1 << "^$"
        << "^vuzurivov: cannot open display: no Wayland compositor accepts the connection at "
           "vuz-no-compositor; check WAYLAND_DISPLAY, or run this program in a graphical "
           "session\n$";
    // Platforms the toolkit has no plugin for: one line that names them and the installed
    // ones, exit code 1, no abort. The installed ones include the offscreen platform at least.
    const QString installed =
        "; installed: ([a-z0-9-]+, )*offscreen(, [a-z0-9-]+)* "
        "\\(-platform NAME or QT_QPA_PLATFORM=NAME chooses one\\)\n$";
    QTest::newRow("-platform that is not there")
        << "program" << QStringList{"-platform", "vuz-bogus"} << QStringList() << 1 << "^$"
        << "^vuzurivov: the toolkit has no platform \"vuz-bogus\"" + installed;
    QTest::newRow("QT_QPA_PLATFORM that is not there")
        << "program" << QStringList() << QStringList{"QT_QPA_PLATFORM=vuz-bogus"} << 1 << "^$"
        << "^vuzurivov: the toolkit has no platform \"vuz-bogus\"" + installed;
    QTest::newRow("QT_QPA_PLATFORM naming none")
        << "program" << QStringList() << QStringList{"QT_QPA_PLATFORM=;;"} << 1 << "^$"
        << "^vuzurivov: the toolkit has no platform \";;\"" + installed;
    QTest::newRow("X11 without a display, then one that is not there")
        << "program" << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb;vuz-bogus"} << 1 << "^$"
        << "^vuzurivov: the toolkit has no platform \"vuz-bogus\"" + installed;
    // A platform that needs no display starts as ever; what the toolkit said while it started
    // comes after it has started.
    QTest::newRow("offscreen after a platform that is not there")
        << "child" << QStringList() << QStringList{"QT_QPA_PLATFORM=vuz-no-such-platform;offscreen"}
        << 0 << "^ready: \nstate: normal"
        << "qt.qpa.plugin: Could not find the Qt platform plugin \"vuz-no-such-platform\"";
  }

  // The offscreen platform's warning that it cannot pass a window's size limits on, one for
  // every error box, is dropped; the program's other messages are not.
  void offscreenSizeHintsWarningDropped() {
    QProcess* child = StartChild("boxes", {}, QProcess::SeparateChannels);
    QVERIFY(child->waitForFinished(20000));
    const QString err = QString::fromUtf8(child->readAllStandardError());
    QCOMPARE(child->exitCode(), 0);
    delete child;
    QVERIFY2(!err.contains("propagateSizeHints"), qPrintable(err));
    QVERIFY2(err.contains("a warning after the boxes\n"), qPrintable(err));
  }

  // A write error on standard output, as the GNU tools report it: one line on standard error
  // and exit code 1 (`--help >/dev/full`, `--version >&-`).
  void terminalWriteError_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("out");  // "full": /dev/full; "closed": no standard output
    QTest::addColumn<QString>("errors");
    const QString full = "^vuzurivov: write error: No space left on device\n$";
    const QString closed = "^vuzurivov: write error: Bad file descriptor\n$";
    QTest::newRow("--help to a full device") << "--help"
                                             << "full" << full;
    QTest::newRow("--version to a full device") << "--version"
                                                << "full" << full;
    QTest::newRow("--help, standard output closed") << "--help"
                                                    << "closed" << closed;
    QTest::newRow("--version, standard output closed") << "--version"
                                                       << "closed" << closed;
  }

  void terminalWriteError() {
    QFETCH(QString, option);
    QFETCH(QString, out);
    QFETCH(QString, errors);
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("LC_ALL", "C");
    child.setProcessEnvironment(variables);
    if (out == "full") {
      child.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else {
      child.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    }
    child.start(QStringLiteral(VUZ_PROGRAM), {option});
    QVERIFY(child.waitForFinished(20000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("crashed; stderr: " + err));
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(QRegularExpression(errors).match(err).hasMatch(), qPrintable(err));
  }

  void withoutDisplay() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
      variables.remove(name);
    variables.insert("XDG_RUNTIME_DIR", runtime.path());
    variables.insert("LC_ALL", "C");
    variables.insert("VUZ_CHILD", "state");
    for (const QString& setting : environment)
      variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
    QProcess child;
    child.setProcessEnvironment(variables);
    child.start(
        program == "child" ? QStringLiteral(VUZ_PROGRAM_CHILD) : QStringLiteral(VUZ_PROGRAM),
        arguments);
    QVERIFY(child.waitForFinished(20000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("crashed; stderr: " + err));
    QCOMPARE(child.exitCode(), exitCode);
    const QRegularExpression::PatternOption dot = QRegularExpression::DotMatchesEverythingOption;
    QVERIFY2(QRegularExpression(output, dot).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(QRegularExpression(errors, dot).match(err).hasMatch(), qPrintable(err));
  }

 private:
  // An X display number that no server of this machine serves: no socket in /tmp/.X11-unix.
  static QString UnusedDisplay() {
    for (int number = 65000;; ++number) {
      if (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
        return QString(":%1").arg(number);
    }
  }
};

QTEST_GUILESS_MAIN(ProgramExitTest)
#include "ProgramExitTest.moc"
