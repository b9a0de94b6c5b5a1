// What the desktop is told under each name of the program file, as the X server holds it: the
// main window's name "Vuzurivov", its icon name (the title), WM_CLASS (the file's name, the
// title), and the caption of the error box (the title; none when the title is empty, rather
// than the name the toolkit fills in). Runs copies of ProgramChild on an Xvfb of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class DesktopNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("Xvfb is not installed");
    // Xvfb picks a free display and writes its number to the descriptor -displayfd names.
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                         "-noreset"});
    QVERIFY(xvfb_.waitForStarted());
    QByteArray number;
    for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
      xvfb_.waitForReadyRead(100);
      number += xvfb_.readAllStandardOutput();
    }
    QVERIFY2(number.contains('\n'), "Xvfb reported no display");
    display_ = ":" + QString::fromLatin1(number.trimmed());
  }

  void cleanupTestCase() {
    if (xvfb_.state() == QProcess::NotRunning) return;
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
  }

  // The rows are the title rule's own cases (DesktopShellTest::title).
  void names_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("folder");  // where in the temporary folder the file lies
    QTest::newRow("capitals with extension") << "CALC.EXE"
                                             << "Calc"
                                             << "";
    QTest::newRow("the program, lower-case") << "vuzurivov"
                                             << "vuzurivov"
                                             << "";
    QTest::newRow("several dots") << "VUZ.Test.v2.bin"
                                  << "Vuz"
                                  << "";
    QTest::newRow("lower-case first letter") << "cALC.exe"
                                             << "calc"
                                             << "";
    QTest::newRow("no dot") << "MyProgram"
                            << "Myprogram"
                            << "";
    QTest::newRow("leading dot") << ".Hidden.exe"
                                 << ""
                                 << "";
    QTest::newRow("cyrillic") << "КАЛЬКУЛЯТОР.ПРОГ"
                              << "Калькулятор"
                              << "";
    // A path of more than 255 characters names the program by its file all the same.
    QString deep;
    for (int i = 0; i < 8; ++i) deep += QString(40, QChar(u'д' + i)) + "/";
    QTest::newRow("capitals, in a folder 330 characters deep") << "CALC.EXE"
                                                               << "Calc" << deep;
    QTest::newRow("cyrillic, in a folder 330 characters deep") << "КАЛЬКУЛЯТОР.ПРОГ"
                                                               << "Калькулятор" << deep;
  }

  void names() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(folder.isEmpty() ? "." : folder));
    const QString program = dir.filePath(folder + file);
    QVERIFY(QFile::copy(QStringLiteral(VUZ_PROGRAM_CHILD), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VUZ_CHILD", "desktop");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display_);
    environment.insert("LC_ALL", "C");
    environment.insert("XDG_RUNTIME_DIR", dir.path());
    environment.remove("RESOURCE_NAME");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());

    // Without a title, WM_CLASS's class is the file's name (the toolkit's fallback).
    const QString wm_class = "\"" + file + "\" \"" + (title.isEmpty() ? file : title) + "\"";
    const QString expected = "main window: name \"Vuzurivov\", icon name \"" + title +
                             "\", class " + wm_class + "\n" + "error box: name \"" + title +
                             "\", icon name \"\", class " + wm_class + "\n";
    QVERIFY2(output.contains(expected), qPrintable("expected:\n" + expected + "got:\n" + output));
  }

 private:
  QProcess xvfb_;
  QString display_;
};

QTEST_GUILESS_MAIN(DesktopNamesTest)
#include "DesktopNamesTest.moc"
