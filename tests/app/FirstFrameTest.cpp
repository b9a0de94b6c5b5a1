// Work put off until the first frame: it runs once, after the first painting, ahead of any
// input that comes earlier, and by its deadline when nothing is painted.
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "FirstFrame.h"

using namespace std::chrono_literals;

namespace {

// A window that notes its painting and its keys in a shared log.
class LoggingWidget : public QWidget {
 public:
  explicit LoggingWidget(std::vector<std::string>& log) : log_(log) { resize(120, 80); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    log_.push_back("paint");
  }
  void keyPressEvent(QKeyEvent*) override { log_.push_back("key"); }

 private:
  std::vector<std::string>& log_;
};

int Count(const std::vector<std::string>& log, const std::string& what) {
  return static_cast<int>(std::count(log.begin(), log.end(), what));
}

}  // namespace

class FirstFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void runsAfterTheFirstPainting() {
    std::vector<std::string> log;
    LoggingWidget window(log);
    RunAfterFirstFrame([&] { log.push_back("work"); }, 10s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(Count(log, "work"), 1);
    QCOMPARE(log.front(), "paint");  // painted (and flushed) first
    // Once only, whatever comes later.
    window.update();
    QTest::keyClick(&window, Qt::Key_A);
    QTest::qWait(50);
    QCOMPARE(Count(log, "work"), 1);
  }

  void inputBeforeThePaintingWaitsForTheWork() {
    std::vector<std::string> log;
    LoggingWidget window(log);  // never shown: nothing is painted
    RunAfterFirstFrame([&] { log.push_back("work"); }, 10s);
    QTest::keyClick(&window, Qt::Key_A);
    QCOMPARE(log, (std::vector<std::string>{"work", "key"}));
    QTest::keyClick(&window, Qt::Key_B);
    QCOMPARE(log, (std::vector<std::string>{"work", "key", "key"}));
  }

  void nothingPaintedRunsByTheDeadline() {
    int runs = 0;
    RunAfterFirstFrame([&] { ++runs; }, 200ms);
    QTest::qWait(100);
    QCOMPARE(runs, 0);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 2000);
    QTest::qWait(300);
    QCOMPARE(runs, 1);
  }

  void aFailureOfTheWorkStaysInside() {
    // Without an application object the failure is reported on stderr; nothing leaves.
    bool after = false;
    RunAfterFirstFrame([] { throw std::runtime_error("put-off work failed"); }, 10ms);
    QTimer::singleShot(100, [&] { after = true; });
    QTRY_VERIFY(after);
  }
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
