// The window's calculation command driven through the widget layer, offscreen: any three
// entry texts and either connection go into Form1, "считать" is clicked (QPushButton::click,
// which the layer dispatches to Button1Click), and the five captions and the failure must be
// what CalculateCurrent gives for the texts the entries hold.
//
// Input: one control byte (bit 0: "параллельное" instead of "последовательное"; bit 1: leave
// the frame unpainted), then the text, split at its first two newlines into U, R1 and R2.
//
// The failure of a command reaches the application object; the target takes it through
// OnException (instead of the error box, which would wait for the user) and compares its
// class and message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include "Application.h"
#include "CalculateCurrent.h"
#include "NumberSettings.h"
#include "FuzzEntries.h"
#include "Unit1.h"

namespace {

std::exception_ptr reported;
std::string captions[5];

TLabel* LabelOf(int index) {
  TLabel* labels[] = {Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label6};
  return labels[index];
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "window fuzz: %s\n%s\n", what, detail.substr(0, 400).c_str());
  std::abort();
}

const char* ClassOf(FailureClass cls) {
  switch (cls) {
    case FailureClass::EConvertError:
      return "EConvertError";
    case FailureClass::EZeroDivide:
      return "EZeroDivide";
    case FailureClass::EInvalidOp:
      return "EInvalidOp";
    case FailureClass::EOverflow:
      return "EOverflow";
  }
  return "?";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "1", 1);
  static int qt_argc = 1;
  static char* qt_argv[] = {(*argv)[0], nullptr};
  new TApplication(qt_argc, qt_argv);
  Application->OnException = [](std::exception_ptr failure) { reported = failure; };
  Application->CreateForm(Form1);
  Form1->Show();
  if (!QTest::qWaitForWindowExposed(Form1->ScrollArea())) Fail("the window was not exposed", "");
  for (int i = 0; i < 5; ++i) captions[i] = LabelOf(i)->Caption();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::uint8_t control = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const FuzzEntries entries = SplitFuzzEntries(text, "");
  const std::string_view u = entries.u, r1 = entries.r1, r2 = entries.r2;

  Form1->Edit1->SetText(u);
  Form1->Edit2->SetText(r1);
  Form1->Edit3->SetText(r2);
  const bool parallel = (control & 1) != 0;
  (parallel ? Form1->RadioButton2 : Form1->RadioButton1)->SetChecked(true);
  if (Form1->RadioButton1->Checked() == parallel || Form1->RadioButton2->Checked() != parallel)
    Fail("the connection did not follow the radio buttons", "");

  // What the command must do with the texts the entries hold (invalid UTF-8 is replaced).
  const CalculationResult expected = CalculateCurrent(
      Form1->Edit1->Text(), Form1->Edit2->Text(), Form1->Edit3->Text(),
      Form1->RadioButton1->Checked(), Form1->RadioButton2->Checked(), DecimalSeparator());
  for (const OutputWrite& write : expected.writes)
    captions[static_cast<int>(write.output)] = write.text;

  reported = nullptr;
  Form1->Button1->PushButton()->click();

  for (int i = 0; i < 5; ++i)
    if (LabelOf(i)->Caption() != captions[i])
      Fail("a caption differs from the calculation's", "Label" + std::to_string(i + 2) + ": \"" +
                                                           LabelOf(i)->Caption() +
                                                           "\" instead of \"" + captions[i] + "\"");
  if (expected.failure.has_value() != (reported != nullptr))
    Fail(reported ? "a failure was reported for a command that succeeds"
                  : "a failed command reported nothing",
         expected.failure ? expected.failure->message : std::string());
  if (reported) {
    try {
      std::rethrow_exception(reported);
    } catch (const Exception& failure) {
      if (std::string_view(failure.ClassName()) != ClassOf(expected.failure->cls) ||
          failure.Message() != expected.failure->message)
        Fail("the reported failure differs from the calculation's",
             std::string(failure.ClassName()) + ": " + failure.Message());
    } catch (...) {
      Fail("a failure that is not the platform's reached the application object", "");
    }
    reported = nullptr;
  }
  // Paint the new captions, clipped to their labels, as the event loop would.
  if ((control & 2) == 0) QCoreApplication::processEvents();
  return 0;
}
