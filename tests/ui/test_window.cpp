// The main window's behaviour: start state, tab sequence, arrow keys, Enter and the active
// button, AutoSelect, the connection choice, the pointer, the two commands.
#include <QAbstractButton>
#include <QGroupBox>
#include "Entry.h"
#include "Halt.h"
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include "NumberSettings.h"
#include "SysUtils.h"
#include "UiTest.h"
#include "Unit1.h"

namespace {

// Finds a component by name for the data rows. A component that is not a TWinControl gives null,
// and FocusByKeyboard dereferences what it gets, so the rows may name only controls with a widget
// of their own.
TWinControl* Control(const QString& name) {
  return dynamic_cast<TWinControl*>(Form1->FindComponent(name.toStdString()));
}

// The name of the control whose widget has the keyboard focus.
QString FocusedName() {
  // Goes from the widget back to its component by comparing pointers, so the focus must be on the
  // control's own widget. Focus on any other widget, an inner child for instance, gives "(other
  // widget)", which a failed comparison then shows apart from no focus at all.
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return "(none)";
  for (int i = 0; i < Form1->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TWinControl*>(Form1->Components(i));
    if (control != nullptr && control->Widget() == focus)
      return QString::fromStdString(control->Name());
  }
  return "(other widget)";
}

QString Caption(const TLabel* label) { return QString::fromStdString(label->Caption()); }

// Passes Tab as the reason, so the control sees the focus arrive as it would from the keyboard.
// For a text field that matters: the autoSelect rows expect the text to be selected on such an
// arrival but not on a mouse click.
void FocusByKeyboard(TWinControl* control) { control->Widget()->setFocus(Qt::TabFocusReason); }

// The results for the entries 12, 3 and 6 used throughout: in series 12 / (3 + 6) = 1.333...,
// shown with 15 significant digits; in parallel 12 / 3 + 12 / 6 = 6.
const QString kSeriesCurrent = QString::fromUtf8("1.33333333333333 А");
const QString k3 = QString::fromUtf8("3 Ом");
const QString k6 = QString::fromUtf8("6 Ом");

}  // namespace

// Qt Test calls init before and cleanup after each test function and each of its data rows, so
// every case starts from a newly shown form and an empty failures_. No case may count on what an
// earlier one entered or chose.
class WindowTest : public QObject {
  Q_OBJECT

  std::vector<std::string> failures_;

 private slots:
  void init() {
    // The separator outlives the form, and the comma rows of enterPressesButton1 change it, so it
    // is put back before each case.
    SetDecimalSeparator('.');
    failures_.clear();
    // Installed before the form is shown, so that a failure during its creation is collected too.
    Application->OnException = [this](std::exception_ptr failure) {
      try {
        // Rethrowing is the way to get at the type behind an exception_ptr. An Exception is kept
        // as "ClassName: message", the form the failure tests compare with; anything else becomes
        // "other", so it still counts in failures_.
        std::rethrow_exception(failure);
      } catch (const Exception& e) {
        failures_.push_back(std::string(e.ClassName()) + ": " + e.Message());
      } catch (...) {
        failures_.push_back("other");
      }
    };
    QVERIFY(ShowForm1());
  }

  void cleanup() {
    // The form goes first, while the handler is still there to take a failure reported during its
    // destruction. The handler holds `this`, so it is then removed rather than left until the next
    // init.
    DestroyForm1();
    Application->OnException = nullptr;
  }

  void startState() {
    QCOMPARE(FocusedName(), QString("Edit1"));
    QCOMPARE(Form1->Widget()->windowTitle(), QString("Vuzurivov"));
    // Offscreen windows have no frame: the outer rectangle is the window's own.
    QCOMPARE(Form1->Widget()->frameGeometry(), QRect(192, 114, 713, 319));
    // Each button of the title bar has a flag of its own, so they are tested one by one; other
    // flags may be set as well.
    const Qt::WindowFlags flags = Form1->Widget()->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    for (TEdit* edit : {Form1->Edit1, Form1->Edit2, Form1->Edit3}) {
      QCOMPARE(QString::fromStdString(edit->Text()), QString());
      QCOMPARE(edit->Widget()->height(), 21);
      QCOMPARE(edit->Widget()->width(), 49);
    }
    QCOMPARE(Form1->Edit2->Widget()->pos(), QPoint(64, 96));
    Form1->Edit3->SetText(std::string(40000, '1'));  // no limit on the length
    QCOMPARE(Form1->Edit3->Text().size(), std::size_t{40000});
    Form1->Edit3->SetText("");
    QVERIFY(Form1->RadioButton1->Checked());
    QVERIFY(!Form1->RadioButton2->Checked());
    // The component's own state and the Qt button's are read separately, since one could change
    // without the other.
    QVERIFY(Form1->RadioButton1->Button()->isChecked());
    for (TLabel* label :
         {Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label6})
      QCOMPARE(Caption(label), QString());
    // Counts every component the form owns, not only the ones tested here. Adding or removing one
    // on the form means changing this number.
    QCOMPARE(Form1->ComponentCount(), 39);
    // Button1 has the default mark although the focus is in Edit1: with no push button focused,
    // the mark rests there.
    QVERIFY(Form1->Button1->PushButton()->isDefault());
    QVERIFY(!Form1->Button2->PushButton()->isDefault());
  }

  // Each sequence begins with the stop after Edit1, where the focus is at the start, and ends with
  // Edit1, so it can be repeated. The two radio buttons take one place between them, held by
  // whichever is checked.
  void tabCycle_data() {
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QStringList>("sequence");
    const QStringList series{"RadioButton1", "Edit2", "Button1", "Edit3", "Button2", "Edit1"};
    const QStringList parallel{"RadioButton2", "Edit2", "Button1", "Edit3", "Button2", "Edit1"};
    QTest::newRow("series, Tab") << false << false << series;
    QTest::newRow("parallel, Tab") << true << false << parallel;
    QTest::newRow("series, Shift+Tab")
        << false << true
        << QStringList{"Button2", "Edit3", "Button1", "Edit2", "RadioButton1", "Edit1"};
    QTest::newRow("parallel, Shift+Tab")
        << true << true
        << QStringList{"Button2", "Edit3", "Button1", "Edit2", "RadioButton2", "Edit1"};
  }
  void tabCycle() {
    QFETCH(bool, parallel);
    QFETCH(bool, backward);
    QFETCH(QStringList, sequence);
    // The choice is made in code and must leave the focus in Edit1, or the first expected stop
    // would already be wrong.
    if (parallel) Form1->RadioButton2->SetChecked(true);
    // The second round shows that the cycle closes on itself and that passing through the radio
    // buttons changes nothing for the next pass.
    for (int round = 0; round < 2; ++round) {
      for (const QString& expected : sequence) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backward ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(FocusedName(), expected);
      }
    }
    // Tab only visits the radio button; unlike the arrows, it must not change the choice.
    QCOMPARE(Form1->RadioButton2->Checked(), parallel);
  }

  // The arrows act by the kind of control. On a radio button they move focus and check together,
  // and with two in the group every direction leads to the other one. On a push button they follow
  // the tab order: from Button1, Right and Down go to Edit3, Left to Edit2. A text field keeps
  // them for its caret. Alt turns the movement off, Shift does not.
  void arrows_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("parallel");  // RadioButton2 checked afterwards
    const int none = Qt::NoModifier;
    QTest::newRow("Down on series")
        << "RadioButton1" << int(Qt::Key_Down) << none << "RadioButton2" << true;
    QTest::newRow("Right on series")
        << "RadioButton1" << int(Qt::Key_Right) << none << "RadioButton2" << true;
    QTest::newRow("Up on series wraps")
        << "RadioButton1" << int(Qt::Key_Up) << none << "RadioButton2" << true;
    QTest::newRow("Left on series wraps")
        << "RadioButton1" << int(Qt::Key_Left) << none << "RadioButton2" << true;
    QTest::newRow("Shift+Down on series")
        << "RadioButton1" << int(Qt::Key_Down) << int(Qt::ShiftModifier) << "RadioButton2" << true;
    QTest::newRow("Alt+Down on series")
        << "RadioButton1" << int(Qt::Key_Down) << int(Qt::AltModifier) << "RadioButton1" << false;
    QTest::newRow("Right on Button1")
        << "Button1" << int(Qt::Key_Right) << none << "Edit3" << false;
    QTest::newRow("Down on Button1") << "Button1" << int(Qt::Key_Down) << none << "Edit3" << false;
    QTest::newRow("Left on Button1") << "Button1" << int(Qt::Key_Left) << none << "Edit2" << false;
    QTest::newRow("Up on Button2") << "Button2" << int(Qt::Key_Up) << none << "Edit3" << false;
    QTest::newRow("Down on Button2 wraps")
        << "Button2" << int(Qt::Key_Down) << none << "Edit1" << false;
    QTest::newRow("Alt+Right on Button1")
        << "Button1" << int(Qt::Key_Right) << int(Qt::AltModifier) << "Button1" << false;
    QTest::newRow("Right in Edit2 moves the caret")
        << "Edit2" << int(Qt::Key_Right) << none << "Edit2" << false;
    QTest::newRow("Down in Edit2") << "Edit2" << int(Qt::Key_Down) << none << "Edit2" << false;
  }
  void arrows() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(bool, parallel);
    Form1->Edit2->SetText("12345");
    FocusByKeyboard(Control(start));
    // Set after the focus, because arriving by keyboard selects the whole text. From position 2 in
    // "12345" there is room on both sides, and Right has to give 3.
    Form1->Edit2->Field()->setCursorPosition(2);
    // Makes sure the key is sent from the intended control; otherwise a row that expects no
    // movement could pass for the wrong reason.
    QCOMPARE(FocusedName(), start);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FocusedName(), focus);
    QCOMPARE(Form1->RadioButton2->Checked(), parallel);
    // Both buttons are checked, so a state with both or neither chosen fails too.
    QCOMPARE(Form1->RadioButton1->Checked(), !parallel);
    if (start == "Edit2" && key == Qt::Key_Right)
      QCOMPARE(Form1->Edit2->Field()->cursorPosition(), 3);
  }

  void arrowsTwiceReturnToFirst() {
    FocusByKeyboard(Form1->RadioButton1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The focus widget is asked for again, since the first Down has moved it. The second one goes
    // past the end of the group of two and returns to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(FocusedName(), QString("RadioButton1"));
    QVERIFY(Form1->RadioButton1->Checked());
    QVERIFY(!Form1->RadioButton2->Checked());
  }

  void radioCheckedOnMouseRelease() {
    QWidget* second = Form1->RadioButton2->Widget();
    const QPoint inside(8, second->height() / 2);
    // Press and release are sent apart to look at the state between them: the press moves the
    // focus at once, and the choice waits for the release.
    QTest::mousePress(second, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(FocusedName(), QString("RadioButton2"));
    QVERIFY(!Form1->RadioButton2->Checked());
    QVERIFY(Form1->RadioButton1->Checked());
    QTest::mouseRelease(second, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(Form1->RadioButton2->Checked());
    QVERIFY(!Form1->RadioButton1->Checked());
    // The button left behind must be cleared in Qt's state as well as in the component's.
    QVERIFY(!Form1->RadioButton1->Button()->isChecked());
    // A click on the checked one leaves it checked.
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(Form1->RadioButton2->Checked());
    QVERIFY(Form1->RadioButton2->Button()->isChecked());
    // Only the checked one is a tab stop.
    QVERIFY(Form1->RadioButton2->TabStop());
    QVERIFY(!Form1->RadioButton1->TabStop());
    // Choosing runs nothing.
    QCOMPARE(Caption(Form1->Label2), QString());
  }

  // Enter runs the calculation from every field, from the radio button and from Button1 itself.
  // Button2 has no row here because Enter on it ends the process, which processEnds tests in a
  // child.
  void enterPressesButton1_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<char>("separator");
    QTest::newRow("Edit1") << "Edit1" << int(Qt::Key_Return) << '.';
    QTest::newRow("Edit2") << "Edit2" << int(Qt::Key_Return) << '.';
    QTest::newRow("Edit3") << "Edit3" << int(Qt::Key_Return) << '.';
    QTest::newRow("Edit3, keypad Enter") << "Edit3" << int(Qt::Key_Enter) << '.';
    QTest::newRow("RadioButton1") << "RadioButton1" << int(Qt::Key_Return) << '.';
    QTest::newRow("Button1") << "Button1" << int(Qt::Key_Return) << '.';
    QTest::newRow("Edit3, comma") << "Edit3" << int(Qt::Key_Return) << ',';
    QTest::newRow("Button1, comma") << "Button1" << int(Qt::Key_Return) << ',';
  }
  void enterPressesButton1() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(char, separator);
    // The three entries are whole numbers and hold no separator, so the comma rows show its effect
    // on the output alone.
    SetDecimalSeparator(separator);
    SetEntries("12", "3", "6");
    FocusByKeyboard(Control(from));
    // The Enter of the number pad is a key of its own and comes with the keypad modifier, so it is
    // sent that way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QString current = kSeriesCurrent;
    // With a comma the expected text becomes "1,33333333333333 А"; the resistances have no
    // fraction and stay as they are.
    current.replace('.', QChar(separator));
    QCOMPARE(Caption(Form1->Label2), current);
    QCOMPARE(Caption(Form1->Label5), k3);
    QCOMPARE(Caption(Form1->Label6), k6);
    // The labels of the connection not chosen get a single blank. That differs from the empty text
    // of the start state, so it also proves that the calculation wrote to them.
    QCOMPARE(Caption(Form1->Label3), QString(" "));
    QCOMPARE(Caption(Form1->Label4), QString(" "));
    QCOMPARE(FocusedName(), from);
    QVERIFY(failures_.empty());
  }

  void enterOnParallelChoice() {
    SetEntries("12", "3", "6");
    FocusByKeyboard(Form1->RadioButton1);
    // Down both moves the focus to RadioButton2 and checks it, so the Enter that follows
    // calculates for the parallel connection without another step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(FocusedName(), QString("RadioButton2"));
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("6 А"));
    QCOMPARE(Caption(Form1->Label3), k3);
    QCOMPARE(Caption(Form1->Label4), k6);
    QCOMPARE(Caption(Form1->Label5), QString(" "));
    QCOMPARE(Caption(Form1->Label6), QString(" "));
  }

  void switchOfConnectionMovesValues() {
    SetEntries("12", "3", "6");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Caption(Form1->Label5), k3);
    QTest::mouseClick(Form1->RadioButton2->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QVERIFY(Form1->RadioButton2->Checked());
    QCOMPARE(Caption(Form1->Label5), k3);  // nothing moves until the next calculation
    // The click has left the focus on RadioButton2, so this Enter also shows that the default
    // button is reached from there. The values now move from Label5 and Label6 to Label3 and
    // Label4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Caption(Form1->Label3), k3);
    QCOMPARE(Caption(Form1->Label4), k6);
    QCOMPARE(Caption(Form1->Label5), QString(" "));
    QCOMPARE(Caption(Form1->Label6), QString(" "));
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("6 А"));
  }

  void keysThatDoNothing_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+Enter in Edit3")
        << "Edit3" << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter in Edit3")
        << "Edit3" << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Enter in Edit3") << "Edit3" << int(Qt::Key_Return) << int(Qt::AltModifier);
    QTest::newRow("Shift+Enter on Button1")
        << "Button1" << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Escape in Edit3") << "Edit3" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on Button1") << "Button1" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on Button2") << "Button2" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on RadioButton1")
        << "RadioButton1" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Tab in Edit1") << "Edit1" << int(Qt::Key_Tab) << int(Qt::ControlModifier);
  }
  void keysThatDoNothing() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The entries are valid on purpose: if one of these keys did start the calculation, Label2
    // would get a result and the check below would fail.
    SetEntries("12", "3", "6");
    FocusByKeyboard(Control(from));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Gives events posted by the key time to run, so that a delayed close or calculation is seen
    // by the checks.
    QTest::qWait(20);
    QCOMPARE(FocusedName(), from);
    QCOMPARE(Caption(Form1->Label2), QString());
    QVERIFY(Form1->Visible());
    QCOMPARE(QString::fromStdString(Form1->Edit3->Text()), QString("6"));
  }

  void activeButtonFollowsFocus() {
    QPushButton* b1 = Form1->Button1->PushButton();
    QPushButton* b2 = Form1->Button2->PushButton();
    // Edit3 comes just before Button2 in the tab order, so one Tab gives Button2 the focus, and
    // with it the default mark. The next Tab goes on to Edit1, which is no button, and the mark
    // returns to Button1.
    FocusByKeyboard(Form1->Edit3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusedName(), QString("Button2"));
    QVERIFY(b2->isDefault());
    QVERIFY(!b1->isDefault());
    // The form's own record of the active button is compared too, as it has to agree with the mark
    // Qt draws.
    QCOMPARE(Form1->ActiveButton(), Form1->Button2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusedName(), QString("Edit1"));
    QVERIFY(b1->isDefault());
    QVERIFY(!b2->isDefault());
    QTest::mouseClick(Form1->Edit3->Widget(), Qt::LeftButton);
    FocusByKeyboard(Form1->Button1);
    QVERIFY(b1->isDefault());
    QVERIFY(!b2->isDefault());
    QCOMPARE(Form1->ActiveButton(), Form1->Button1);
  }

  void failureGoesToApplicationObject() {
    SetEntries("12", "3", "6");
    // A successful calculation comes first, so that Label2 holds a result the failed one could
    // wrongly clear.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Form1->Edit2->SetText("x");
    FocusByKeyboard(Form1->Edit2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Exactly one: the failure is reported once and does not escape from the key event into the
    // test.
    QCOMPARE(failures_.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(failures_[0]),
             QString("EConvertError: 'x' is not a valid floating point value"));
    QCOMPARE(Caption(Form1->Label2), kSeriesCurrent);  // as before the failed command
    QCOMPARE(FocusedName(), QString("Edit2"));
    // The window goes on working: a click on "считать" runs the next command.
    Form1->Edit2->SetText("3");
    // Zero in Edit1 is a number, so nothing fails to convert. The command answers with a message
    // in Label2, and the count of failures stays at 1.
    Form1->Edit1->SetText("0");
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("нужно ввести величину"));
    QCOMPARE(failures_.size(), std::size_t{1});
  }

  void enterRightAfterStart() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(failures_.size(), std::size_t{1});
    // Only the class is compared, since what matters here is that Enter with nothing entered is
    // reported as a conversion failure and leaves the focus alone.
    QVERIFY(QString::fromStdString(failures_[0]).startsWith("EConvertError: "));
    QCOMPARE(FocusedName(), QString("Edit1"));
  }

  // Arriving by Tab or from code selects the whole text. A mouse click or the window becoming
  // active again does not, as the user's caret must survive those.
  void autoSelect_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("selected");
    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("Shift+Tab") << "backtab" << true;
    QTest::newRow("Tab with part of the text selected") << "tab-partial" << true;
    QTest::newRow("set in code") << "code" << true;
    QTest::newRow("mouse click") << "mouse" << false;
    QTest::newRow("window active again") << "reactivate" << false;
  }
  void autoSelect() {
    QFETCH(QString, how);
    QFETCH(bool, selected);
    Form1->Edit2->SetText("123");
    Entry* edit = Form1->Edit2->Field();
    if (how == "tab" || how == "tab-partial") {
      // A selection of only "1" is left in the field before the focus goes elsewhere; coming back
      // by Tab has to widen it to "123".
      if (how == "tab-partial") edit->setSelection(0, 1);
      // RadioButton1 is the stop before Edit2 and Button1 the one after it, so a single Tab from
      // here, or Shift+Tab from there, lands in the field.
      FocusByKeyboard(Form1->RadioButton1);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (how == "backtab") {
      FocusByKeyboard(Form1->Button1);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    } else if (how == "code") {
      Form1->Edit2->SetFocus();
    } else if (how == "mouse") {
      QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    } else if (how == "reactivate") {
      // The click first puts the focus in the field without a selection. A selection found at the
      // end could then only come from the window's return.
      QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
      QWidget other;
      other.setGeometry(0, 0, 50, 50);
      other.show();
      other.activateWindow();
      // Activation is asynchronous, so each switch is waited for; without that the window might
      // never have lost the focus.
      QVERIFY(QTest::qWaitForWindowActive(&other));
      Form1->Widget()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Form1->Widget()));
    }
    QCOMPARE(FocusedName(), QString("Edit2"));
    QCOMPARE(edit->selectedText(), selected ? QString("123") : QString());
  }

  void pointerShapes_data() {
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<int>("shape");
    QTest::newRow("Label1") << QPoint(20, 12) << int(Qt::IBeamCursor);
    QTest::newRow("Label1 at its far end") << QPoint(16 + 394, 20) << int(Qt::IBeamCursor);
    QTest::newRow("background") << QPoint(5, 5) << int(Qt::ArrowCursor);
    QTest::newRow("Label7") << QPoint(230, 30) << int(Qt::ArrowCursor);
    QTest::newRow("ammeter body") << QPoint(520, 150) << int(Qt::ArrowCursor);
  }
  void pointerShapes() {
    QFETCH(QPoint, where);
    QFETCH(int, shape);
    QWidget* client = Form1->ClientWidget();
    // Starts from a neutral point, so that the move to `where` is a real change of position even
    // if the pointer was already there.
    QTest::mouseMove(client, QPoint(300, 140));
    QTest::mouseMove(client, where);
    // The shape is read from the client widget, not from a label: the client's cursor has to
    // change as the pointer passes over Label1, up to its far end at x = 16 + 394 = 410.
    QCOMPARE(int(client->cursor().shape()), shape);
  }

  void pointerOverControls() {
    for (TEdit* edit : {Form1->Edit1, Form1->Edit2, Form1->Edit3})
      QCOMPARE(edit->Widget()->cursor().shape(), Qt::IBeamCursor);
    // The list's type is spelled out because the controls are pointers to different classes, from
    // which no common element type could be deduced.
    for (TWinControl* control : std::initializer_list<TWinControl*>{
             Form1->Button1, Form1->Button2, Form1->RadioButton1, Form1->GroupBox1})
      QCOMPARE(control->Widget()->cursor().shape(), Qt::ArrowCursor);
  }

  void noKeyboardShortcuts() {
    const auto buttons = Form1->Widget()->findChildren<QAbstractButton*>();
    // Two push buttons and two radio buttons. The count keeps the loop from passing over an empty
    // list.
    QCOMPARE(buttons.size(), 4);
    for (QAbstractButton* button : buttons) {
      QVERIFY2(button->shortcut().isEmpty(), qPrintable(button->text()));
      QVERIFY(!button->text().contains('&'));
    }
    QCOMPARE(static_cast<QGroupBox*>(Form1->GroupBox1->Widget())->title(),
             QString::fromUtf8("Тип соединения"));
    // Qt takes a single ampersand in a caption as the mark of a shortcut and shows a doubled one
    // as the character itself.
    QCOMPARE(PlainCaption("a&b"), QString("a&&b"));
  }

  void clickOnBackgroundKeepsFocus() {
    FocusByKeyboard(Form1->Edit3);
    // Through the window, as the platform delivers clicks (the client area is at its origin).
    for (const QPoint where : {QPoint(200, 270), QPoint(20, 12), QPoint(700, 300)})
      QTest::mouseClick(Form1->Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
    QCOMPARE(FocusedName(), QString("Edit3"));
  }

  void resizingMovesNothing() {
    QScrollArea* area = Form1->ScrollArea();
    QWidget* window = Form1->Widget();
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    window->resize(400, 200);
    // The scroll bars appear only once the resize has been handled, hence the wait. Both are
    // settled in the same pass, so the second needs none.
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    // This minimum keeps the client area at its size: a smaller window scrolls over it and does
    // not squeeze the controls.
    QCOMPARE(Form1->ClientWidget()->minimumSize(), QSize(689, 273));
    // Scrolled to the far end before the window grows, so that the position (0, 0) checked later
    // proves that the offset is taken back.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    // The range is the part that does not fit: with a viewport 389 wide it would be 689 - 389 =
    // 300.
    QCOMPARE(area->horizontalScrollBar()->maximum(), 689 - area->viewport()->width());
    window->showMaximized();
    QTRY_VERIFY(window->width() > 713);
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QCOMPARE(Form1->ClientWidget()->pos(), QPoint(0, 0));
    QCOMPARE(Form1->Edit1->Widget()->pos(), QPoint(64, 64));
    QCOMPARE(Form1->Button2->Widget()->geometry(), QRect(608, 240, 73, 25));
    QCOMPARE(Form1->Label2->BoundsRect(), QRect(536, 24, 129, 57));
  }

  // The process ends inside a command: run in a child process of this test program.
  void processEnds_data() {
    // `output` is what the child prints after "child ready". It is empty for the button, whose
    // command ends the process before anything more can be written.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("output");
    QTest::newRow("click on Выход") << "click"
                                    << "";
    QTest::newRow("Enter on Выход") << "enter"
                                    << "";
    QTest::newRow("Space on Выход") << "space"
                                    << "";
    QTest::newRow("closing the main window ends the loop") << "close"
                                                           << "loop ended, window shown\n";
  }
  void processEnds() {
    QFETCH(QString, how);
    QFETCH(QString, output);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VUZ_UI_CHILD", how);
    child.setProcessEnvironment(env);
    // Runs this same program with the name of one test function, so only childProcess is executed;
    // the environment variable tells it what to do.
    child.start(QCoreApplication::applicationFilePath(), {"childProcess"});
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Qt Test prints lines of its own before the marker, so only the end is compared. With an
    // empty `output` the marker must be the very last text, and a "the command returned" after it
    // fails the row.
    QVERIFY2(out.endsWith("child ready\n" + output), qPrintable(out));
  }

  void childProcess() {
    const QByteArray how = qgetenv("VUZ_UI_CHILD");
    // Qt Test runs every private slot, this one included, in the ordinary run too; without the
    // variable it has to step aside or it would end the whole program.
    if (how.isEmpty()) QSKIP("runs only as the child of processEnds");
    std::fputs("child ready\n", stdout);
    // Output to a pipe is buffered, and the command may end the process without writing the buffer
    // out, so the marker is sent at once.
    std::fflush(stdout);
    QWidget* button = Form1->Button2->Widget();
    if (how == "click") {
      QTest::mouseClick(button, Qt::LeftButton);
    } else if (how == "enter" || how == "space") {
      FocusByKeyboard(Form1->Button2);
      QTest::keyClick(button, how == "enter" ? Qt::Key_Return : Qt::Key_Space);
    } else if (how == "close") {
      // The close is queued and runs once the loop below has started, since it is that loop it has
      // to end.
      QTimer::singleShot(0, [] { Form1->Close(); });
      Application->Run();
      // Run must return with the form still reporting itself visible: the parent expects "shown".
      std::printf("loop ended, window %s\n", Form1->Visible() ? "shown" : "hidden");
      Halt(0);
    }
    // Reached only if the button's command came back. Leaving with code 3 makes the parent's exit
    // code check fail and keeps Qt Test from ending the run with a normal result.
    std::fputs("the command returned\n", stdout);
    std::exit(3);
  }
};

VUZ_UI_TEST_MAIN(WindowTest)
#include "test_window.moc"
