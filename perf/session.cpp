// Long GUI sessions over the real window, for the robustness checks (perf/check-*).
//
// Builds Form1 as the program does and runs commands through it as a user would: texts into
// the three entries, the connection chosen, the focus in an entry, Enter. A failed command
// reaches the application object, whose error box is dismissed with Enter from a timer once
// it is up. After every command the session checks the five captions against what
// CalculateCurrent gives for the same texts, that a box came exactly when the calculation
// failed and showed the failure's text, and that the focus came back to the entry (within a
// second; how many times it was not there at once, and the longest wait, are printed).
//
//   vuz_perf_session mixed N       N commands: results, zero inputs and every failure kind
//   vuz_perf_session failures N    N failed commands in a row
//   vuz_perf_session longtext N    an N-character text pasted into Edit2, then Enter
//   vuz_perf_session maxlength N   an N-character text pasted into Edit2 again and again, with
//                                  End between, past the entry's length limit: the entry must
//                                  stop at the limit whole, with the undo history bounded
//   vuz_perf_session overlimit N   one paste of 2^30 + N characters into an empty Edit2: held
//                                  cut to the limit, then a key, undo and redo, no box
//
// Each mode ends with one ordinary calculation that must succeed. Resident memory (VmRSS) is
// sampled every 100 commands; with --rss-slack-kb=K the session fails when it grows by more
// than K kB after the first hundred. With $VUZ_PERF_BOX_PNG set, the last box shown is saved
// there as a picture. Prints "key=value" lines; exits 1 on any fault.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include "Entry.h"
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

#include "Application.h"
#include "CalculateCurrent.h"
#include "FailureReport.h"
#include "Halt.h"
#include "NumberSettings.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int faults = 0;

void Fault(long command, const std::string& what) {
  ++faults;
  if (faults <= 20) std::fprintf(stderr, "command %ld: %s\n", command, what.c_str());
}

std::string Shorten(const std::string& text) {
  return text.size() <= 80 ? text
                           : text.substr(0, 60) + "… (" + std::to_string(text.size()) + " bytes)";
}

// What one command hands the window.
struct Command {
  std::string u, r1, r2;
  bool series;
};

// What became of the error box during one command.
struct BoxSeen {
  bool seen = false;
  bool is_message_box = false;
  std::string text;
  double up_ms = 0;       // key press to the box up (shown, modal)
  double painted_ms = 0;  // key press to the box exposed and painted
  QSize size;
  std::string copied;  // what Ctrl+C on the box put on the clipboard (when asked for)
};

// Finds the box that the failure report shows, notes it and dismisses it with Enter. Armed
// before each command; runs inside the box's own event loop.
class BoxDismisser {
 public:
  // Also press Ctrl+C on the box before dismissing it and keep what reached the clipboard.
  bool copy = false;

  void Arm(Clock::time_point start) {
    start_ = start;
    seen_ = BoxSeen();
    in_command_ = true;
    ++generation_;  // a look still pending from an earlier command stops
    Schedule(0);
  }
  // The command has returned; a box that came now was not dismissed inside it.
  BoxSeen Disarm() {
    in_command_ = false;
    return seen_;
  }

 private:
  void Schedule(int ms) {
    QTimer::singleShot(ms, [this, generation = generation_] {
      // One look at a time: a look runs an event loop while it waits for the box to show, and
      // a second one inside it would keep the first from ever seeing its box painted.
      if (generation != generation_ || looking_) return;
      looking_ = true;
      Look();
      looking_ = false;
    });
  }

  void Look() {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) {
      if (in_command_) Schedule(1);  // the command is still running: the box may come
      return;
    }
    if (seen_.seen) {  // a second box in one command
      seen_.text += "\n[second box]";
    }
    seen_.seen = true;
    seen_.up_ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    if (auto* message_box = qobject_cast<QMessageBox*>(box)) {
      seen_.is_message_box = true;
      // A very long message shows its beginning and end; a screen reader reads it whole.
      auto* label = message_box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      const QString spoken = label != nullptr ? label->accessibleName() : QString();
      seen_.text = (spoken.isEmpty() ? message_box->text() : spoken).toStdString();
    }
    if (QTest::qWaitForWindowExposed(box, 5000)) QCoreApplication::processEvents();
    seen_.painted_ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    seen_.size = box->frameGeometry().size();
    if (const char* png = std::getenv("VUZ_PERF_BOX_PNG"))
      box->grab().save(QString::fromLocal8Bit(png));
    if (copy) {
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
      seen_.copied = QGuiApplication::clipboard()->text().toStdString();
    }
    QTest::keyClick(box, Qt::Key_Return);
    if (box == QApplication::activeModalWidget() && box->isVisible()) {
      seen_.text += "\n[Enter did not dismiss the box]";
      box->close();
    }
  }

  Clock::time_point start_;
  BoxSeen seen_;
  bool in_command_ = false;
  bool looking_ = false;
  unsigned generation_ = 0;
};

class Session {
 public:
  Session() {
    Application->CreateForm(Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->ScrollArea())) Fault(0, "the window was not exposed");
    QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i) captions_[i] = LabelOf(i)->Caption();
  }

  // Runs one command with Enter in entry `entry` (0..2). Returns what the box did.
  BoxSeen Run(long number, const Command& command, int entry) {
    TEdit* edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3};
    Form1->Edit1->SetText(command.u);
    Form1->Edit2->SetText(command.r1);
    Form1->Edit3->SetText(command.r2);
    Form1->RadioButton1->SetChecked(command.series);
    Form1->RadioButton2->SetChecked(!command.series);
    edits[entry]->SetFocus();
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    if (focus != edits[entry]->Field()) Fault(number, "the entry did not take the focus");
    return Enter(number, focus);
  }

  // Presses Enter in the focused control and checks the outcome against the calculation.
  BoxSeen Enter(long number, QWidget* focus) {
    const std::string u = Form1->Edit1->Text(), r1 = Form1->Edit2->Text(),
                      r2 = Form1->Edit3->Text();
    const bool series = Form1->RadioButton1->Checked(), parallel = Form1->RadioButton2->Checked();
    const CalculationResult expected =
        CalculateCurrent(u, r1, r2, series, parallel, DecimalSeparator());
    for (const OutputWrite& write : expected.writes)
      captions_[static_cast<int>(write.output)] = write.text;

    const Clock::time_point start = Clock::now();
    dismisser_.Arm(start);
    QTest::keyClick(focus, Qt::Key_Return);
    QCoreApplication::processEvents();
    const BoxSeen box = dismisser_.Disarm();
    QCoreApplication::processEvents();

    for (int i = 0; i < 5; ++i) {
      if (LabelOf(i)->Caption() != captions_[i])
        Fault(number, "Label" + std::to_string(i + 2) + " shows \"" +
                          Shorten(LabelOf(i)->Caption()) + "\", the calculation gives \"" +
                          Shorten(captions_[i]) + "\"");
      captions_[i] = LabelOf(i)->Caption();  // one fault is reported once
    }
    if (expected.failure.has_value() != box.seen) {
      Fault(number, box.seen ? "an error box came after a command that succeeds"
                             : "no error box came for a failed command (" +
                                   Shorten(expected.failure->message) + ")");
    } else if (box.seen) {
      ++failures_by_class_[static_cast<int>(expected.failure->cls)];
      const std::string text = ErrorBoxText(expected.failure->message);
      if (box.is_message_box && box.text != text)
        Fault(number,
              "the box says \"" + Shorten(box.text) + "\", expected \"" + Shorten(text) + "\"");
    } else if (expected.writes.size() == 1) {
      ++zero_inputs_;
    } else {
      ++results_;
    }
    // The window is activated again when the box goes; on X11 the activation is a request to
    // the server, whose answer (FocusIn) may come a moment later. A second is the limit; how
    // long it took is kept.
    const auto focus_back = [&] {
      return Form1->ScrollArea()->isActiveWindow() && QApplication::focusWidget() == focus;
    };
    if (!focus_back()) {
      const Clock::time_point waiting = Clock::now();
      [[maybe_unused]] const bool back = QTest::qWaitFor(focus_back, 1000);  // judged below
      ++late_focus_;
      focus_wait_max_ms_ = std::max(focus_wait_max_ms_, MillisecondsSince(waiting));
    }
    if (QApplication::focusWidget() != focus)
      Fault(number, "the focus did not come back to the control that had it within a second");
    if (!Form1->ScrollArea()->isActiveWindow())
      Fault(number, "the window is not active again within a second");
    return box;
  }

  BoxDismisser& Dismisser() { return dismisser_; }

  void Summary() const {
    std::printf(
        "results=%ld zero_inputs=%ld EConvertError=%ld EZeroDivide=%ld EInvalidOp=%ld "
        "EOverflow=%ld\n",
        results_, zero_inputs_, failures_by_class_[0], failures_by_class_[1], failures_by_class_[2],
        failures_by_class_[3]);
    std::printf("focus_back_late=%ld focus_wait_max_ms=%.1f\n", late_focus_, focus_wait_max_ms_);
  }

 private:
  static TLabel* LabelOf(int index) {
    TLabel* labels[] = {Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label6};
    return labels[index];
  }

  BoxDismisser dismisser_;
  std::string captions_[5];
  long results_ = 0, zero_inputs_ = 0;
  long failures_by_class_[4] = {0, 0, 0, 0};
  long late_focus_ = 0;  // commands after which the focus was not back at once
  double focus_wait_max_ms_ = 0;
};

// Commands of every kind; the results vary with the command's number.
Command MixedCommand(long n) {
  const std::string v = std::to_string(n % 997 + 1);
  switch (n % 16) {
    case 0:
      return {"12", "3", "6", true};
    case 1:
      return {v, "3", "6", false};
    case 2:
      return {v + ".5", "1E3", "2.2e-6", true};
    case 3:
      return {"-" + v, "0.25", "470000", false};
    case 4:
      return {"0", "3", v, true};  // zero U
    case 5:
      return {v, "0", "-0", false};  // zero R1 and R2
    case 6:
      return {"", "", "", true};  // EConvertError, empty texts
    case 7:
      return {v, "3,5", "6", true};  // EConvertError, other separator
    case 8:
      return {v, "3", "x" + v, false};  // EConvertError in R2
    case 9:
      return {v, "5", "-5", true};  // EZeroDivide after the boxes
    case 10:
      return {v, "5", "-5", false};  // EZeroDivide in R
    case 11:
      return {v, "0", "5", false};  // EZeroDivide in I
    case 12:
      return {"1", "1e308", "1e308", true};  // EOverflow in R
    case 13:
      return {"1e308", "1e-300", "1e-300", true};  // EOverflow in I
    case 14:
      return {"1", "1e400", "1", false};  // EOverflow of an entry
    default:
      return {"  " + v + " ", "1.5E2", "  2,0", true};  // EConvertError after a number
  }
}

Command FailingCommand(long n) {
  switch (n % 3) {
    case 0:
      return {"abc" + std::to_string(n), "3", "6", true};
    case 1:
      return {"12", "5", "-5", n % 2 == 0};
    default:
      return {"1e308", "1e-300", "1e-300", true};
  }
}

struct RssSamples {
  std::vector<long> kb;
  void Take() { kb.push_back(ResidentKilobytes()); }
  // Growth after the sample at 100 commands (the second one).
  long Growth() const {
    if (kb.size() < 3) return 0;
    return *std::max_element(kb.begin() + 1, kb.end()) - kb[1];
  }
  void Print() const {
    std::printf("rss_kb_every_100=");
    for (std::size_t i = 0; i < kb.size(); ++i) std::printf(i ? ",%ld" : "%ld", kb[i]);
    // The second half alone: a steady leak shows there as well, a cache that fills does not.
    const long half = kb.size() >= 4 ? kb.back() - kb[kb.size() / 2] : 0;
    std::printf(
        "\nrss_first_kb=%ld rss_at_100_kb=%ld rss_last_kb=%ld rss_growth_after_100_kb=%ld "
        "rss_growth_second_half_kb=%ld\n",
        kb.empty() ? 0 : kb.front(), kb.size() > 1 ? kb[1] : 0, kb.empty() ? 0 : kb.back(),
        Growth(), half);
  }
};

void FinalCommand(Session& session, long number) {
  const BoxSeen box = session.Run(number, {"12", "3", "6", true}, 2);
  if (box.seen) Fault(number, "the window is not usable afterwards: the last command failed");
  if (Form1->Label2->Caption() != "1.33333333333333 А")
    Fault(number, "the window is not usable afterwards: Label2 shows " + Form1->Label2->Caption());
}

}  // namespace

int main(int argc, char** argv) {
  int qt_argc = 1;
  new TApplication(qt_argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s mixed|failures|longtext|maxlength|overlimit N [--rss-slack-kb=K]\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const long count = std::atol(argv[2]);
  std::optional<long> rss_slack;
  for (int i = 3; i < argc; ++i)
    if (std::strncmp(argv[i], "--rss-slack-kb=", 15) == 0) rss_slack = std::atol(argv[i] + 15);

  const Clock::time_point begin = Clock::now();
  Session session;
  RssSamples rss;
  long number = 0;

  if (mode == "mixed" || mode == "failures") {
    for (number = 0; number < count; ++number) {
      if (number % 100 == 0) rss.Take();
      const Command command = mode == "mixed" ? MixedCommand(number) : FailingCommand(number);
      session.Run(number, command, static_cast<int>(number % 3));
    }
    rss.Take();
  } else if (mode == "longtext") {
    // The text goes in through the clipboard and Ctrl+V, as a paste does.
    const std::string text =
        std::string(static_cast<std::size_t>(std::max(1L, count) - 1), '7') + "x";
    Form1->Edit1->SetText("12");
    Form1->Edit2->SetText("");
    Form1->Edit3->SetText("6");
    Form1->Edit2->SetFocus();
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(Form1->Edit2->Field(), Qt::Key_V, Qt::ControlModifier);
    const std::size_t pasted = Form1->Edit2->Text().size();
    std::printf("pasted_chars=%zu of %zu\n", pasted, text.size());
    if (pasted != text.size())
      Fault(0, "the entry holds " + std::to_string(pasted) + " of the " +
                   std::to_string(text.size()) + " pasted characters");
    session.Dismisser().copy = true;
    const BoxSeen box = session.Enter(0, QApplication::focusWidget());
    session.Dismisser().copy = false;
    const bool whole_copy = box.copied.find(box.text) != std::string::npos && !box.text.empty();
    std::printf("ctrl_c_copied_chars=%lld whole_message_in_copy=%s\n",
                static_cast<long long>(QString::fromStdString(box.copied).size()),
                whole_copy ? "yes" : "no");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::printf(
        "box_up_ms=%.1f box_painted_ms=%.1f box_text_chars=%lld box_size=%dx%d screen=%dx%d\n",
        box.up_ms, box.painted_ms, static_cast<long long>(QString::fromStdString(box.text).size()),
        box.size.width(), box.size.height(), screen.width(), screen.height());
    if (box.seen && !whole_copy) Fault(0, "Ctrl+C on the error box did not copy the whole message");
    if (!box.seen)
      Fault(0, "no error box");
    else if (box.painted_ms > 1000)
      Fault(0, "the error box took more than a second");
    number = 1;
  } else if (mode == "maxlength") {
    const qsizetype limit = EntryModel::kMaxLength;
    const qsizetype piece = std::max(1L, count);
    const qsizetype pastes = limit / piece + 2;  // the last two meet the limit
    Form1->Edit2->SetText("");
    Form1->Edit2->SetFocus();
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText(QString(piece, QChar(u'7')));
    Entry* field = Form1->Edit2->Field();
    qsizetype expected = 0;
    double slowest_ms = 0;
    for (qsizetype i = 0; i < pastes; ++i) {
      const Clock::time_point start = Clock::now();
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_End);
      QCoreApplication::processEvents();
      slowest_ms = std::max(slowest_ms, MillisecondsSince(start));
      expected = std::min(limit, expected + piece);
      if (field->text().size() != expected) {
        Fault(i, "after paste " + std::to_string(i + 1) + " the entry holds " +
                     std::to_string(field->text().size()) + " characters, expected " +
                     std::to_string(expected));
        break;
      }
    }
    const qsizetype held = field->model().HistoryCharacters();
    std::printf(
        "pastes=%lld chars=%lld limit=%lld history_chars=%lld slowest_paste_ms=%.0f "
        "rss_kb=%ld\n",
        static_cast<long long>(pastes), static_cast<long long>(field->text().size()),
        static_cast<long long>(limit), static_cast<long long>(held), slowest_ms,
        ResidentKilobytes());
    if (held > EntryModel::kUndoBudget) Fault(0, "the undo history holds more than its budget");
    // A paste refused whole is no step: undo takes back the one that was cut to fit.
    field->undo();
    if (field->text().size() != (limit - 1) / piece * piece)
      Fault(0, "undo did not take back the last paste that fit");
    // Pastes over the whole text: each step holds the text it replaced, and past the budget
    // the oldest go, so the history stays at about one step and memory does not grow.
    const long rss_before = ResidentKilobytes();
    qsizetype most_held = 0;
    for (int i = 0; i < 10; ++i) {
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_End);
      if (i > 0) most_held = std::max(most_held, field->model().HistoryCharacters());
    }
    QCoreApplication::processEvents();
    const long rss_growth = ResidentKilobytes() - rss_before;
    std::printf("replacing_pastes=10 most_history_chars=%lld rss_growth_kb=%ld\n",
                static_cast<long long>(most_held), rss_growth);
    if (most_held > std::max(EntryModel::kUndoBudget, piece))
      Fault(0, "the undo history grew past its budget over pastes that replace the text");
    // One step back; further ones only where a step fits the budget.
    field->undo();
    const bool more_undo = piece <= EntryModel::kUndoBudget;
    if (field->text().size() != piece || field->isUndoAvailable() != more_undo)
      Fault(0, "undo after the replacing pastes did not give back the one before");
    number = 1;
  } else if (mode == "overlimit") {
    // One paste of N characters past the limit into an empty Edit2, the clipboard keeping its
    // text: the entry holds the limit; a key is refused, undo empties the entry, redo gives the
    // limit back; no step shows a box (a copy too many of the text runs out of memory under an
    // address limit of a few times the text).
    const qsizetype limit = EntryModel::kMaxLength;
    Form1->Edit2->SetText("");
    Form1->Edit2->SetFocus();
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText(QString(limit + std::max(1L, count), QChar(u'7')));
    Entry* field = Form1->Edit2->Field();
    const auto step = [&](const char* what, Qt::Key key, Qt::KeyboardModifiers modifiers,
                          qsizetype expected) {
      const Clock::time_point start = Clock::now();
      session.Dismisser().Arm(start);
      QTest::keyClick(field, key, modifiers);
      QCoreApplication::processEvents();
      const BoxSeen box = session.Dismisser().Disarm();
      std::printf("%s: chars=%lld ms=%.0f rss_kb=%ld\n", what,
                  static_cast<long long>(field->text().size()), MillisecondsSince(start),
                  ResidentKilobytes());
      if (box.seen) Fault(0, std::string(what) + " showed a box: " + Shorten(box.text));
      if (field->text().size() != expected)
        Fault(0, std::string(what) + ": the entry holds " + std::to_string(field->text().size()) +
                     " characters, expected " + std::to_string(expected));
    };
    step("paste", Qt::Key_V, Qt::ControlModifier, limit);
    step("key", Qt::Key_1, Qt::NoModifier, limit);
    step("undo", Qt::Key_Z, Qt::ControlModifier, 0);
    step("redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, limit);
    QGuiApplication::clipboard()->clear();
    Form1->Edit2->SetText("");
    number = 1;
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }

  FinalCommand(session, number);
  session.Summary();
  if (!rss.kb.empty()) {
    rss.Print();
    if (rss_slack && rss.Growth() > *rss_slack)
      Fault(number, "resident memory grew by " + std::to_string(rss.Growth()) +
                        " kB after the first hundred commands (allowed " +
                        std::to_string(*rss_slack) + ")");
  }
  std::printf("commands=%ld seconds=%.1f faults=%d\n", number + 1, MillisecondsSince(begin) / 1000,
              faults);
  std::fflush(stdout);
  Halt(faults == 0 ? 0 : 1);
}
