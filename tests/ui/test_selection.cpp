// Pastes from another program's X11 selection: an owner that announces more text than the
// toolkit's incremental transfer can take is refused before the toolkit is asked (it would
// overflow its buffer), a stalled one after a second; ordinary incremental transfers paste whole.
// Runs under an X server of its own (x_session.sh); the owner is selection_owner, named by
// VUZ_SELECTION_OWNER.
#include <QAccessible>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "Accessible.h"
#include "Entry.h"

namespace {

// How the text is asked for: Ctrl+V, Shift+Insert and Ctrl+Shift+Insert (the primary selection)
// as keys, the middle button, and the context menu's Paste (Entry::paste).
enum class Action { kCtrlV, kShiftInsert, kCtrlShiftInsert, kMiddleClick, kMenuPaste };

void Do(Entry* entry, Action action) {
  switch (action) {
    case Action::kCtrlV:
      QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
      break;
    case Action::kShiftInsert:
      QTest::keyClick(entry, Qt::Key_Insert, Qt::ShiftModifier);
      break;
    case Action::kCtrlShiftInsert:
      QTest::keyClick(entry, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
      break;
    case Action::kMiddleClick:
      QTest::mouseClick(entry, Qt::MiddleButton, Qt::NoModifier, QPoint(entry->width() - 2, 5));
      break;
    case Action::kMenuPaste:
      entry->paste();
      break;
  }
}

QString Pattern(int size) {
  QString text(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) text[i] = QLatin1Char(static_cast<char>('a' + i % 26));
  return text;
}

}  // namespace

Q_DECLARE_METATYPE(Action)

class TestSelection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallAccessibility();  // as the application object installs it; this test makes none
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X11 platform");
    QVERIFY2(!qEnvironmentVariableIsEmpty("VUZ_SELECTION_OWNER"),
             "VUZ_SELECTION_OWNER names no owner");
    QVERIFY(dir_.isValid());
  }

  void cleanup() { StopOwner(); }

  void paste_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("expected");  // the entry's text after "ab" and the paste
    QTest::addColumn<bool>("transfer");     // whether the owner's transfer is started
    QTest::addColumn<int>("withinMs");      // the paste's longest time
    const struct {
      const char* name;
      Action action;
    } actions[] = {{"Ctrl+V", Action::kCtrlV},
                   {"Shift+Insert", Action::kShiftInsert},
                   {"Ctrl+Shift+Insert", Action::kCtrlShiftInsert},
                   {"middle click", Action::kMiddleClick},
                   {"menu's Paste", Action::kMenuPaste}};
    const qint64 gib3 = qint64{3} << 30;
    const qint64 kLimit = (qint64{1} << 31) - (qint64{1} << 24);
    for (const auto& a : actions) {
      // 3 GiB announced and never sent: refused at once, the owner's transfer never started.
      QTest::addRow("3 GiB, %s", a.name) << "stall" << gib3 << a.action << "ab" << false << 500;
      // Where the toolkit's size, offsets and margins stop fitting in ints: from 2^31 - 2^24 on.
      QTest::addRow("2^31 - 2^24, %s", a.name)
          << "stall" << kLimit << a.action << "ab" << false << 500;
      // A plain answer, with no incremental transfer: the check only looks at its type.
      QTest::addRow("12 bytes, %s", a.name)
          << "small" << qint64{12} << a.action << "ab" + Pattern(12) << false << 500;
      // No answer at all: given up after a second, not the toolkit's five.
      QTest::addRow("silent, %s", a.name)
          << "silent" << qint64{10} << a.action << "ab" << false << 1500;
      // A megabyte in pieces: read out by the check, then pasted whole by the toolkit.
      QTest::addRow("1 MB, %s", a.name)
          << "serve" << qint64{1000000} << a.action << "ab" + Pattern(1000000) << true << 3000;
    }
    // 3 GiB sent as fast as they are taken: the toolkit's read would overflow its buffer at 2 GiB.
    QTest::addRow("3 GiB sent, Ctrl+V")
        << "flood" << gib3 << Action::kCtrlV << "ab" << false << 500;
    QTest::addRow("3 GiB sent, middle click")
        << "flood" << gib3 << Action::kMiddleClick << "ab" << false << 500;
    // Just below, the check reads the transfer out (it starts it), which never comes: given up.
    QTest::addRow("2^31 - 2^24 - 1, read and stalled")
        << "stall" << kLimit - 1 << Action::kCtrlV << "ab" << true << 1500;
    // Announced as nothing (as xclip does) or as less than sent: refused once the bytes read
    // come to the limit, the rest still read so that the owner ends its transfer.
    QTest::addRow("3 GiB sent, announced 0")
        << "flood:0" << gib3 << Action::kCtrlV << "ab" << true << 3500;
    // Too slow to end within the check's three seconds: given up, the piece in hand left unread
    // so that the owner does not write into the window gone.
    QTest::addRow("1 GiB too slowly")
        << "trickle:0" << (qint64{1} << 30) << Action::kCtrlV << "ab" << true << 3500;
    QTest::addRow("3 GiB sent, announced 1 MB")
        << "flood:1000000" << gib3 << Action::kMiddleClick << "ab" << true << 3500;
  }

  void paste() {
    QFETCH(QString, mode);
    QFETCH(qint64, size);
    QFETCH(Action, action);
    QFETCH(QString, expected);
    QFETCH(bool, transfer);
    QFETCH(int, withinMs);
    QVERIFY(StartOwner(mode, size));
    Entry entry;
    entry.resize(200, 24);
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.setText(QStringLiteral("ab"));
    QElapsedTimer timer;
    timer.start();
    Do(&entry, action);
    const qint64 took = timer.elapsed();
    qInfo("%s: %lld ms", QTest::currentDataTag(), took);
    QCOMPARE(entry.text().size(), expected.size());
    QVERIFY(entry.text() == expected);
    QVERIFY2(took <= withinMs, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    // The window answers at once after, and the owner still serves: its formats come back.
    timer.restart();
    QTest::keyClick(&entry, Qt::Key_Home);
    QTest::keyClick(&entry, Qt::Key_X);
    QVERIFY(entry.text().startsWith(QLatin1Char('x')));
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(
        action == Action::kCtrlShiftInsert || action == Action::kMiddleClick
            ? QClipboard::Selection
            : QClipboard::Clipboard);
    QVERIFY(offered != nullptr && offered->formats().contains(QStringLiteral("text/plain")));
    QVERIFY2(timer.elapsed() < 500,
             qPrintable(QStringLiteral("took %1 ms after").arg(timer.elapsed())));
    QCOMPARE(OwnerLog().contains("started"), transfer);
    QTest::qWait(100);  // the owner's answer to the last piece asked for
    QVERIFY2(!OwnerLog().contains("error"), "the owner wrote to a window gone");
    if (mode.startsWith(QLatin1String("flood:")))
      QVERIFY2(OwnerLog().contains("finished"), "the transfer never ended");
    QVERIFY(owner_.state() == QProcess::Running);
  }

  // A screen reader's PasteText, which the toolkit's bridge answers with the clipboard's text:
  // refused (answered false) for an owner of 3 GiB, pasted for one of 12 bytes. Under AT-SPI
  // only (a11y_session.sh), where the bridge serves the accessibility bus.
  void screenReaderPaste_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("3 GiB") << "flood" << (qint64{3} << 30) << false;
    QTest::newRow("12 bytes") << "small" << qint64{12} << true;
  }

  void screenReaderPaste() {
    QFETCH(QString, mode);
    QFETCH(qint64, size);
    QFETCH(bool, pasted);
    if (qEnvironmentVariableIsEmpty("VUZ_A11Y_SESSION"))
      QSKIP("no accessibility bus (run under a11y_session.sh)");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    const QDBusConnection bridge(QStringLiteral("a11y"));
    QTRY_VERIFY_WITH_TIMEOUT(bridge.isConnected(), 10000);
    // A reader's own connection to the accessibility bus.
    const QDBusReply<QString> address =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QVERIFY(address.isValid());
    QDBusConnection reader =
        QDBusConnection::connectToBus(address.value(), QStringLiteral("reader"));
    QVERIFY(reader.isConnected());
    QVERIFY(StartOwner(mode, size));
    Entry entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.setText(QStringLiteral("ab"));
    const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&entry));
    QDBusMessage call = QDBusMessage::createMethodCall(
        bridge.baseService(), QStringLiteral("/org/a11y/atspi/accessible/%1").arg(id),
        QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("PasteText"));
    call << 2;
    QElapsedTimer timer;
    timer.start();
    // Asked asynchronously: the bridge answers from this thread's event loop.
    QDBusPendingCall pending = reader.asyncCall(call, 10000);
    QVERIFY(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
    qInfo("PasteText: %lld ms", timer.elapsed());
    const QDBusPendingReply<bool> reply = pending;
    QVERIFY2(reply.isValid(), qPrintable(reply.error().message()));
    QCOMPARE(reply.value(), pasted);
    QCOMPARE(entry.text(), pasted ? "ab" + Pattern(12) : QStringLiteral("ab"));
    QVERIFY(timer.elapsed() < 2000);
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
  }

  // A real owner's incremental transfer (xclip's pieces of its own size) still pastes whole:
  // the check reads it out, xclip then serves the toolkit.
  void xclip() {
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
      QSKIP("xclip is not installed");
    const QString text = Pattern(10000000);
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard")});
    QVERIFY(xclip.waitForStarted());
    xclip.write(text.toLatin1());
    xclip.closeWriteChannel();
    QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard() &&
                QGuiApplication::clipboard()->mimeData()->hasText());
    Entry entry;
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
    qInfo("10 MB from xclip: %lld ms", timer.elapsed());
    QCOMPARE(entry.text().size(), text.size());
    QVERIFY(entry.text() == text);
    xclip.kill();
    xclip.waitForFinished();
  }

 private:
  bool StartOwner(const QString& mode, qint64 size) {
    QFile::remove(LogPath());
    owner_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner_.start(qEnvironmentVariable("VUZ_SELECTION_OWNER"),
                 {mode, QString::number(size), LogPath()});
    if (!owner_.waitForReadyRead(5000) || !owner_.readLine().startsWith("ready")) return false;
    // The toolkit learns of the new owner from the server's events.
    return QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); });
  }

  void StopOwner() {
    if (owner_.state() == QProcess::NotRunning) return;
    owner_.kill();
    owner_.waitForFinished();
  }

  QString LogPath() const { return dir_.filePath(QStringLiteral("owner.log")); }

  QByteArray OwnerLog() const {
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  QProcess owner_;
};

QTEST_MAIN(TestSelection)
#include "test_selection.moc"
