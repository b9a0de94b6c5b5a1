// The layer itself: form creation and ownership, layout faults, the one dispatch.
#include <QAccessible>
#include <QPointer>
#include <QPushButton>

#include "UiTest.h"

namespace {

// The pointers below need this name early, because the constructor of the class reads both of
// them.
class TTestForm;
// CreateForm passes the constructor nothing but an owner, so the layout reaches it through this
// pointer. It is not cleared between tests: set it before creating a form, and keep the layout
// alive until CreateForm returns.
const TFormLayout<TTestForm>* g_layout = nullptr;
// Body of Button1Click, swapped by a test to choose what a click does. Set it before sending
// input, since calling an empty std::function throws std::bad_function_call.
std::function<void()> g_click;
// Kept null between tests by cleanup(), so that a form left over from one test cannot pass for the
// result of the next.
TTestForm* g_form = nullptr;
// Overwritten by each construction before the layout loads, so it describes the latest form even
// when LoadLayout throws. Building a form through another pointer sets it to false.
bool g_ref_was_set = false;

// The rows name these fields as pointers to members, so the fields are public and their types fit
// the row kinds. A control that the layout does not list leaves its field null.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
    g_ref_was_set = g_form == this;  // CreateForm stores the instance before construction
    // Runs after the flag is stored, because a faulty layout throws and ends the construction.
    LoadLayout(*g_layout);
  }
  TButton* Button1 = nullptr;
  TGroupBox* Group = nullptr;
  TEdit* Inner = nullptr;
  TRadioButton* Radio = nullptr;
  TEdit* Edit = nullptr;
  TLabel* Label1 = nullptr;
  TShape* Shape1 = nullptr;
  // Nothing is caught here: what g_click throws leaves through the handler into the dispatch under
  // test.
  void Button1Click(TObject*) { g_click(); }
};

using Row = TControlRow<TTestForm>;

// Takes a view of the rows, so the caller's array or vector has to outlive the creation of the
// form. The name doubles as the parent name for controls lying directly on the form: with the
// default, their rows say "Test".
TFormLayout<TTestForm> MakeLayout(std::span<const Row> rows, std::string_view name = "Test") {
  return TFormLayout<TTestForm>{.Frame = {.Name = name,
                                          .Caption = "Test",
                                          .Left = 0,
                                          .Top = 0,
                                          .Width = 200,
                                          .Height = 100,
                                          .Color = clBtnFace,
                                          .Font = TFont{},
                                          .PixelsPerInch = 96,
                                          .TextHeight = 13},
                                .Controls = rows};
}

// Valid as it stands in a layout named "Test". The fault cases copy it and alter or repeat the
// copy.
constexpr TButtonRow<TTestForm> kButtonRow{.Field = &TTestForm::Button1,
                                           .Name = "Button1",
                                           .Parent = "Test",
                                           .Left = 8,
                                           .Top = 8,
                                           .Width = 73,
                                           .Height = 25,
                                           .Caption = "Go",
                                           .OnClick = &TTestForm::Button1Click};
constexpr Row kButtonOnly[] = {kButtonRow};
// Two levels of nesting: Button1 and Group lie on the form, Inner lies in Group, and Group is
// listed before the row that refers to it.
constexpr Row kGoodRows[] = {
    kButtonRow,
    TGroupBoxRow<TTestForm>{.Field = &TTestForm::Group,
                            .Name = "Group",
                            .Parent = "Test",
                            .Left = 8,
                            .Top = 40,
                            .Width = 100,
                            .Height = 50,
                            .Caption = "G"},
    TEditRow<TTestForm>{.Field = &TTestForm::Inner,
                        .Name = "Inner",
                        .Parent = "Group",
                        .Left = 8,
                        .Top = 16,
                        .Width = 40,
                        .Height = 25},
};

}  // namespace

// The tests share state through the globals above and the Application object. QTest calls
// cleanup() after each test function and each data row, which is what keeps them independent.
class LayerTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // After a failed creation the pointer is null and the delete does nothing.
    delete g_form;
    g_form = nullptr;
    // The handler set by the dispatch test refers to a local list of that test, so it must not
    // outlast it.
    Application->OnException = nullptr;
  }

  void formIsBuiltAndOwned() {
    const TFormLayout layout = MakeLayout(kGoodRows);
    g_layout = &layout;
    Application->CreateForm(g_form);
    // Checked before the second form is built, as that construction overwrites the flag.
    QVERIFY(g_ref_was_set);
    QVERIFY(g_form != nullptr);
    QCOMPARE(g_form->Owner(), static_cast<TComponent*>(Application));
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(g_form));
    // One component for each row. Inner counts too: the form owns it although Group is its parent.
    QCOMPARE(g_form->ComponentCount(), 3);
    QCOMPARE(g_form->Button1->Caption(), std::string("Go"));
    // Each control is in its field and bears its row's name.
    TEdit* inner = g_form->Inner;
    QCOMPARE(static_cast<TComponent*>(inner), g_form->FindComponent("Inner"));
    QCOMPARE(static_cast<TComponent*>(g_form->Group), g_form->FindComponent("Group"));
    QCOMPARE(static_cast<TComponent*>(g_form->Button1), g_form->FindComponent("Button1"));
    QCOMPARE(inner->Parent(), dynamic_cast<TWinControl*>(g_form->FindComponent("Group")));
    // The Qt widgets must be nested like the controls: the edit's widget is a child of the group's
    // widget, not of the form's.
    QCOMPARE(inner->Widget()->parentWidget(), inner->Parent()->Widget());
    // A second form is not the main form.
    TTestForm* second = nullptr;
    // The constant rows cannot be changed, so a copy is adapted to a form named "Other". Button1
    // and Group get the new parent name, while Inner keeps "Group".
    std::vector<Row> rows(std::begin(kGoodRows), std::end(kGoodRows));
    for (Row& row : rows)
      std::visit(
          [](auto& kind) {
            if (kind.Parent == "Test") kind.Parent = "Other";
          },
          row);
    const TFormLayout second_layout = MakeLayout(rows, "Other");
    g_layout = &second_layout;
    TTestForm* saved = g_form;
    Application->CreateForm(second);
    g_form = saved;
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(g_form));
    // Destroying a form destroys its controls and their widgets.
    QPointer<QWidget> widget = second->Button1->Widget();
    // A QPointer turns null when its object is destroyed, so the checks below can tell without
    // touching freed memory.
    QPointer<QWidget> window = second->Widget();
    delete second;
    QVERIFY(widget.isNull());
    QVERIFY(window.isNull());
    // Deleting the second form must also take it off its owner's list, which leaves just the
    // first.
    QCOMPARE(Application->ComponentCount(), 1);
    delete g_form;
    // Without this, cleanup() would delete the form a second time.
    g_form = nullptr;
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(nullptr));
  }

  // Captions go to Qt with "&" doubled, so that Qt makes no shortcut; screen readers get the
  // caption as stored.
  void accessibleNamesKeepTheAmpersand() {
    const Row rows[] = {
        TButtonRow<TTestForm>{.Field = &TTestForm::Button1,
                              .Name = "Button1",
                              .Parent = "Test",
                              .Left = 8,
                              .Top = 8,
                              .Width = 73,
                              .Height = 25,
                              .Caption = "R&D"},
        TGroupBoxRow<TTestForm>{.Field = &TTestForm::Group,
                                .Name = "Group",
                                .Parent = "Test",
                                .Left = 8,
                                .Top = 40,
                                .Width = 100,
                                .Height = 50,
                                .Caption = "A & B"},
        TRadioButtonRow<TTestForm>{.Field = &TTestForm::Radio,
                                   .Name = "Radio",
                                   .Parent = "Group",
                                   .Left = 8,
                                   .Top = 16,
                                   .Width = 80,
                                   .Height = 17,
                                   .Caption = "C&&D"},
        TEditRow<TTestForm>{.Field = &TTestForm::Edit,
                            .Name = "Edit",
                            .Parent = "Test",
                            .Left = 100,
                            .Top = 8,
                            .Width = 40,
                            .Height = 25,
                            .AccessibleName = "x&y"},
    };
    const TFormLayout layout = MakeLayout(rows);
    g_layout = &layout;
    Application->CreateForm(g_form);
    // Captions and the AccessibleName of the edit must come back unchanged. "C&&D" shows that a
    // doubled ampersand is neither halved nor doubled again.
    const std::pair<const char*, QString> expected[] = {
        {"Button1", "R&D"}, {"Group", "A & B"}, {"Radio", "C&&D"}, {"Edit", "x&y"}};
    for (const auto& [name, accessible_name] : expected) {
      auto* control = dynamic_cast<TWinControl*>(g_form->FindComponent(name));
      // QVERIFY returns from the test on failure, so the next line is not reached with a null
      // control.
      QVERIFY(control != nullptr);
      QCOMPARE(QAccessible::queryAccessibleInterface(control->Widget())->text(QAccessible::Name),
               accessible_name);
    }
  }

  // A setting of another kind, an unknown handler and a control without a field cannot be
  // written: the rows are typed by kind and name their fields and handlers as members.
  void layoutFaults_data() {
    // The number selects a case in layoutFaults(); the message is compared in full, so rewording
    // an error means changing it here too.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown parent") << 0 << "Button1: no windowed parent Nobody";
    QTest::newRow("graphic control in a group")
        << 1 << "Label1: a graphic control lies on the form itself";
    QTest::newRow("duplicate name") << 2 << "A component named Button1 already exists";
  }
  void layoutFaults() {
    QFETCH(int, fault);
    QFETCH(QString, message);
    TButtonRow<TTestForm> button = kButtonRow;
    std::vector<Row> rows;
    switch (fault) {
      case 0:
        button.Parent = "Nobody";
        rows.push_back(button);
        break;
      case 1:
        rows.push_back(button);
        // The group itself is valid; the fault is the label that names it as parent.
        rows.push_back(
            TGroupBoxRow<TTestForm>{.Field = &TTestForm::Group, .Name = "Group", .Parent = "Test"});
        rows.push_back(
            TLabelRow<TTestForm>{.Field = &TTestForm::Label1, .Name = "Label1", .Parent = "Group"});
        break;
      case 2:
        // The first row takes the name, and the second one then finds it in use.
        rows.push_back(button);
        rows.push_back(button);
        break;
    }
    const TFormLayout layout = MakeLayout(rows);
    g_layout = &layout;
    // The count must return to this value, which shows that the half-built form has left its
    // owner.
    const int before = Application->ComponentCount();
    // Stays empty if nothing is thrown, and then the comparison with the message fails.
    QString caught;
    try {
      Application->CreateForm(g_form);
    } catch (const EComponentError& e) {
      caught = QString::fromStdString(e.Message());
    }
    QCOMPARE(caught, message);
    QVERIFY(g_form == nullptr);  // reset when the construction fails
    // Together with the null check this shows the order: the pointer was set during construction
    // and reset after the throw.
    QVERIFY(g_ref_was_set);
    QCOMPARE(Application->ComponentCount(), before);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(nullptr));
  }

  void dispatchHandsFailuresToTheApplication_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reported");
    QTest::newRow("EConvertError") << 0 << "EConvertError: bad";
    // An empty text stands for no report at all, not for a report with an empty message.
    QTest::newRow("EAbort is silent") << 1 << "";
    QTest::newRow("not a platform exception") << 2 << "std: boom";
    QTest::newRow("not an exception at all") << 3 << "unknown";
  }
  void dispatchHandsFailuresToTheApplication() {
    QFETCH(int, kind);
    QFETCH(QString, reported);
    const TFormLayout layout = MakeLayout(kButtonOnly);
    g_layout = &layout;
    Application->CreateForm(g_form);
    g_form->Show();
    QVERIFY(QTest::qWaitForWindowActive(g_form->Widget()));
    QStringList seen;
    // Rethrowing is the way to learn the type held by an exception_ptr. An EAbort arriving here
    // would add an entry, so the empty list expected for it proves that it was dropped earlier.
    Application->OnException = [&seen](std::exception_ptr failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const Exception& e) {
        seen << QString("%1: %2").arg(e.ClassName(), QString::fromStdString(e.Message()));
      } catch (const std::exception& e) {
        seen << QString("std: %1").arg(e.what());
      } catch (...) {
        seen << "unknown";
      }
    };
    g_click = [kind] {
      // No case needs a break, as each of them leaves by an exception.
      switch (kind) {
        case 0:
          Raise(EConvertError("bad"));
        case 1:
          Raise(EAbort(""));
        case 2:
          throw std::runtime_error("boom");
        default:
          throw 42;
      }
    };
    QTest::mouseClick(g_form->Button1->Widget(), Qt::LeftButton);  // through Qt's click
    QTest::keyClick(g_form->Button1->Widget(), Qt::Key_Return);    // through the key filter
    // The failure is raised once by mouse and once by key, so "std: boom" is expected twice. A
    // single entry would mean that one of the two routes lost it.
    const QStringList expected =
        reported.isEmpty() ? QStringList() : QStringList{reported, reported};
    QCOMPARE(seen, expected);
    // The loop goes on.
    g_click = [&seen] { seen << "ran"; };
    QTest::mouseClick(g_form->Button1->Widget(), Qt::LeftButton);
    QCOMPARE(seen.last(), QString("ran"));
  }

  void mulDivRoundsHalvesAwayFromZero_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    // The rows cover halves of both signs, fractions above and below a half, and an exact
    // quotient: 689 * 16 = 11024 = 13 * 848.
    QTest::newRow("-11 * 120 / 96 = -13.75") << -11 << 120 << 96 << -14;
    QTest::newRow("3 * 1 / 2 = 1.5") << 3 << 1 << 2 << 2;
    QTest::newRow("-3 * 1 / 2 = -1.5") << -3 << 1 << 2 << -2;
    QTest::newRow("5 * 1 / 4 = 1.25") << 5 << 1 << 4 << 1;
    QTest::newRow("689 * 16 / 13") << 689 << 16 << 13 << 848;
  }
  void mulDivRoundsHalvesAwayFromZero() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(MulDiv(a, b, c), result);
  }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included here,
// after the class.
VUZ_UI_TEST_MAIN(LayerTest)
#include "test_layer.moc"
