// Latency from the Enter key to the five captions repainted, over the real window.
//
// Builds Form1 as the program does, types U, R1 and R2, and puts the focus in Edit3. Each
// round then sends Enter to the focused entry and delivers what Qt has queued, until the paint
// of the client area has covered the rectangles of Label2 to Label6 and the frame has gone
// to the backing store (Qt paints and flushes in the same update request). The clock runs from
// just before the key press to the end of that paint and flush. Between rounds U
// and the connection flip, so that every round changes all five captions.
//
//   vuz_perf_enter_latency [ROUNDS]     (default 2000; QT_QPA_PLATFORM as you like)
//
// Prints one line:  enter_latency_us median=… p99=… min=… max=… rounds=…
// and exits 1 when a round did not show the captions the calculation gives.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include "Entry.h"
#include <QPaintEvent>
#include <QRegion>
#include <QScrollArea>
#include <QtTest>

#include "Application.h"
#include "Halt.h"
#include "CalculateCurrent.h"
#include "NumberSettings.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

// Collects the region that the client area has painted.
class PaintWatch : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TLabel* CaptionLabelOf(Output output) {
  switch (output) {
    case Output::Current:
      return Form1->Label2;
    case Output::ParallelR1:
      return Form1->Label3;
    case Output::ParallelR2:
      return Form1->Label4;
    case Output::SeriesR1:
      return Form1->Label5;
    case Output::SeriesR2:
      return Form1->Label6;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int qt_argc = 1;
  new TApplication(qt_argc, argv);
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

  Application->CreateForm(Form1);
  Form1->Show();
  if (!QTest::qWaitForWindowExposed(Form1->ScrollArea())) {
    std::fprintf(stderr, "the window was not exposed\n");
    return 1;
  }
  QTest::qWait(50);

  PaintWatch watch;
  Form1->ClientWidget()->installEventFilter(&watch);
  const QRegion captions = QRegion(Form1->Label2->BoundsRect()) + Form1->Label3->BoundsRect() +
                           Form1->Label4->BoundsRect() + Form1->Label5->BoundsRect() +
                           Form1->Label6->BoundsRect();

  Form1->Edit2->SetText("3");
  Form1->Edit3->SetText("6");
  Form1->Edit3->SetFocus();
  Entry* entry = Form1->Edit3->Field();

  const int warmup = 50;
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(rounds));
  for (int round = 0; round < warmup + rounds; ++round) {
    // Every round changes all five captions: the connection flips (numbers and blanks trade
    // places in the boxes) and the current changes with it.
    const std::string u = (round / 2) % 2 == 0 ? "12" : "24";
    Form1->Edit1->SetText(u);
    const bool series = round % 2 == 0;
    Form1->RadioButton1->SetChecked(series);
    Form1->RadioButton2->SetChecked(!series);
    QCoreApplication::processEvents();  // settle: nothing pending when the clock starts
    watch.painted = QRegion();

    const Clock::time_point start = Clock::now();
    QTest::keyClick(entry, Qt::Key_Return);
    int passes = 0;
    while ((captions - watch.painted).isEmpty() == false && passes < 1000) {
      QCoreApplication::sendPostedEvents();
      if ((captions - watch.painted).isEmpty()) break;
      QCoreApplication::processEvents();
      ++passes;
    }
    const Clock::time_point end = Clock::now();

    if (!(captions - watch.painted).isEmpty()) {
      std::fprintf(stderr, "round %d: the caption rectangles were not repainted\n", round);
      return 1;
    }
    const CalculationResult expected =
        CalculateCurrent(u, "3", "6", series, !series, DecimalSeparator());
    for (const OutputWrite& write : expected.writes) {
      if (CaptionLabelOf(write.output)->Caption() != write.text) {
        std::fprintf(stderr, "round %d: a caption is \"%s\", the calculation gives \"%s\"\n", round,
                     CaptionLabelOf(write.output)->Caption().c_str(), write.text.c_str());
        return 1;
      }
    }
    if (QApplication::focusWidget() != entry) {
      std::fprintf(stderr, "round %d: the focus left Edit3\n", round);
      return 1;
    }
    if (round >= warmup)
      samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }

  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
  };
  std::printf("enter_latency_us median=%.1f p99=%.1f min=%.1f max=%.1f rounds=%zu\n", at(0.5),
              at(0.99), samples.front(), samples.back(), samples.size());
  std::fflush(stdout);
  Halt(0);
}
