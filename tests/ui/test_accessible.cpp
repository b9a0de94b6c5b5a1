// What a screen reader finds in the main window, through Qt's accessibility interface: the
// names and roles of the controls, the painted texts of the display and the resistor boxes as
// static texts of the client area, their texts after a calculation, and the change events.
#include <QAccessible>
#include <QClipboard>
#include <QAccessibleTextInterface>
#include "Entry.h"

#include "NumberSettings.h"
#include "SysUtils.h"
#include "UiTest.h"
#include "Unit1.h"

namespace {

struct SeenEvent {
  QAccessible::Event type;
  QString name;  // accessible name of the object it is about
  QString text;  // removed or inserted text
};
std::vector<SeenEvent>* g_seen = nullptr;

void RecordEvent(QAccessibleEvent* event) {
  if (g_seen == nullptr) return;
  const QAccessible::Event type = event->type();
  if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved &&
      type != QAccessible::TextUpdated && type != QAccessible::NameChanged &&
      type != QAccessible::ValueChanged)
    return;
  QAccessibleInterface* iface = event->accessibleInterface();
  SeenEvent seen{type, iface != nullptr ? iface->text(QAccessible::Name) : QString(), QString()};
  if (type == QAccessible::TextInserted)
    seen.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
  if (type == QAccessible::TextRemoved)
    seen.text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
  g_seen->push_back(seen);
}

QAccessibleInterface* Client() {
  return QAccessible::queryAccessibleInterface(Form1->ClientWidget());
}

// The client area's children that are static texts, in order.
std::vector<QAccessibleInterface*> StaticTexts() {
  std::vector<QAccessibleInterface*> texts;
  QAccessibleInterface* client = Client();
  for (int i = 0; i < client->childCount(); ++i) {
    QAccessibleInterface* child = client->child(i);
    if (child != nullptr && child->role() == QAccessible::StaticText) texts.push_back(child);
  }
  return texts;
}

QAccessibleInterface* StaticText(const QString& name) {
  for (QAccessibleInterface* text : StaticTexts())
    if (text->text(QAccessible::Name) == name) return text;
  return nullptr;
}

// Every object below `root`, depth first, as a screen reader walks the tree.
void Walk(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out) {
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    if (child == nullptr) continue;
    out.push_back(child);
    Walk(child, out);
  }
}

void Calculate(const char* u, const char* r1, const char* r2) {
  SetEntries(u, r1, r2);
  Form1->Edit3->SetFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

const QString kDisplay = QString::fromUtf8("Сила тока");

}  // namespace

class AccessibleTest : public QObject {
  Q_OBJECT

  std::vector<SeenEvent> seen_;

 private slots:
  void initTestCase() { QAccessible::installUpdateHandler(RecordEvent); }
  void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

  void init() {
    SetDecimalSeparator('.');
    seen_.clear();
    g_seen = &seen_;
    QVERIFY(ShowForm1());
  }

  void cleanup() {
    g_seen = nullptr;
    DestroyForm1();
  }

  void controls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("Edit1") << "Edit1" << int(QAccessible::EditableText)
                           << QString::fromUtf8("U, Вольт");
    QTest::newRow("Edit2") << "Edit2" << int(QAccessible::EditableText)
                           << QString::fromUtf8("R1, Ом");
    QTest::newRow("Edit3") << "Edit3" << int(QAccessible::EditableText)
                           << QString::fromUtf8("R2, Ом");
    QTest::newRow("RadioButton1") << "RadioButton1" << int(QAccessible::RadioButton)
                                  << QString::fromUtf8("последовательное");
    QTest::newRow("RadioButton2") << "RadioButton2" << int(QAccessible::RadioButton)
                                  << QString::fromUtf8("параллельное");
    QTest::newRow("Button1") << "Button1" << int(QAccessible::Button)
                             << QString::fromUtf8("считать");
    QTest::newRow("Button2") << "Button2" << int(QAccessible::Button) << QString::fromUtf8("Выход");
    QTest::newRow("GroupBox1") << "GroupBox1" << int(QAccessible::Grouping)
                               << QString::fromUtf8("Тип соединения");
  }
  void controls() {
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    auto* target = dynamic_cast<TWinControl*>(Form1->FindComponent(control.toStdString()));
    QVERIFY(target != nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target->Widget());
    QVERIFY(iface != nullptr);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    // Reachable from the window, as a screen reader finds it.
    std::vector<QAccessibleInterface*> all;
    Walk(QAccessible::queryAccessibleInterface(Form1->Widget()), all);
    QVERIFY(std::find(all.begin(), all.end(), iface) != all.end());
    // An entry is one object: the line edit it draws its frame for is not a child of it.
    if (role == QAccessible::EditableText) {
      QCOMPARE(iface->childCount(), 0);
      const QPoint inside = iface->rect().center();
      QCOMPARE(iface->childAt(inside.x(), inside.y()), nullptr);
    }
  }

  void windowIsAWindow() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1->Widget());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QString("Vuzurivov"));
  }

  void entryKeepsItsText() {
    // The name is the entry's label; what the user typed is its value.
    Form1->Edit2->SetText("3,5");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Form1->Edit2->Widget());
    QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8("R1, Ом"));
    QCOMPARE(iface->text(QAccessible::Value), QString("3,5"));
    QCOMPARE(Form1->Edit2->Field()->text(), QString("3,5"));
  }

  void paintedTexts() {
    const std::vector<QAccessibleInterface*> texts = StaticTexts();
    QStringList names;
    for (QAccessibleInterface* text : texts) names << text->text(QAccessible::Name);
    QCOMPARE(names, (QStringList{QString::fromUtf8("R1, параллельное"),
                                 QString::fromUtf8("R2, параллельное"),
                                 QString::fromUtf8("R1, последовательное"),
                                 QString::fromUtf8("R2, последовательное"), kDisplay}));
    const TLabel* labels[] = {Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label6,
                              Form1->Label2};
    QAccessibleInterface* client = Client();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      QAccessibleInterface* text = texts[i];
      QVERIFY(text->isValid());
      QCOMPARE(text->text(QAccessible::Value), QString());  // empty at start
      QCOMPARE(text->parent(), client);
      QCOMPARE(client->child(client->indexOfChild(text)), text);
      const QRect bounds = labels[i]->BoundsRect();
      const QRect on_screen(Form1->ClientWidget()->mapToGlobal(bounds.topLeft()), bounds.size());
      QCOMPARE(text->rect(), on_screen);
      QCOMPARE(client->childAt(on_screen.center().x(), on_screen.center().y()), text);
      QVERIFY(!text->state().invisible);
      QCOMPARE(text->textInterface()->characterCount(), 0);
    }
    // The entries lie above: a point of an entry is the entry, not a painted text.
    const QPoint entry = Form1->Edit1->Widget()->mapToGlobal(QPoint(5, 5));
    QCOMPARE(client->childAt(entry.x(), entry.y()),
             QAccessible::queryAccessibleInterface(Form1->Edit1->Widget()));
    // No other label is announced: the names and units are the entries' names already.
    QCOMPARE(texts.size(), std::size_t{5});
  }

  void displayAfterCalculation() {
    Calculate("12", "3", "6");
    QAccessibleInterface* display = StaticText(kDisplay);
    QVERIFY(display != nullptr);
    const QString current = QString::fromUtf8("1.33333333333333 А");
    QCOMPARE(display->text(QAccessible::Value), current);
    QAccessibleTextInterface* text = display->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->characterCount(), int(current.size()));
    QCOMPARE(text->text(0, text->characterCount()), current);
    QCOMPARE(text->text(0, 4), QString("1.33"));
    // Characters lie on the display, left to right, and the point of one finds it.
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    QCOMPARE(first.topLeft(), display->rect().topLeft());
    QCOMPARE(second.left(), first.right() + 1);
    QCOMPARE(text->offsetAtPoint(second.center()), 1);
    QCOMPARE(StaticText(QString::fromUtf8("R1, последовательное"))->text(QAccessible::Value),
             QString::fromUtf8("3 Ом"));
    QCOMPARE(StaticText(QString::fromUtf8("R2, последовательное"))->text(QAccessible::Value),
             QString::fromUtf8("6 Ом"));
    QCOMPARE(StaticText(QString::fromUtf8("R1, параллельное"))->text(QAccessible::Value),
             QString(" "));
  }

  void radioButtonsTellTheirState() {
    auto state = [](TRadioButton* radio) {
      return QAccessible::queryAccessibleInterface(radio->Widget())->state();
    };
    QVERIFY(state(Form1->RadioButton1).checkable);
    QVERIFY(state(Form1->RadioButton1).checked);
    QVERIFY(!state(Form1->RadioButton2).checked);
    // A screen reader's "toggle" checks the other one, as a click does.
    QAccessibleInterface* second =
        QAccessible::queryAccessibleInterface(Form1->RadioButton2->Widget());
    QVERIFY(second->actionInterface() != nullptr);
    second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(Form1->RadioButton2->Checked());
    QVERIFY(!Form1->RadioButton1->Checked());
    QVERIFY(state(Form1->RadioButton2).checked);
    QVERIFY(!state(Form1->RadioButton1).checked);
  }

  // Qt delivers accessibility events only while its platform bridge is active: offscreen it
  // never is; a11y_session.sh runs this under AT-SPI.
  void changesAreAnnounced() {
    if (qEnvironmentVariableIsSet("VUZ_A11Y_SESSION")) {
      QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    } else if (!QAccessible::isActive()) {
      QSKIP("no active accessibility bridge; run through a11y_session.sh");
    }
    QAccessibleInterface* display = StaticText(kDisplay);  // a screen reader has seen it
    QVERIFY(display != nullptr);
    Calculate("12", "3", "6");
    const QString first = QString::fromUtf8("1.33333333333333 А");
    auto display_events = [this] {
      std::vector<std::pair<QAccessible::Event, QString>> events;
      for (const SeenEvent& e : seen_)
        if (e.name == kDisplay) events.emplace_back(e.type, e.text);
      return events;
    };
    using Events = std::vector<std::pair<QAccessible::Event, QString>>;
    QCOMPARE(display_events(), (Events{{QAccessible::TextInserted, first}}));
    seen_.clear();
    Calculate("12", "3", "6");  // the same text again: nothing to tell
    QCOMPARE(display_events(), Events{});
    seen_.clear();
    Form1->RadioButton2->SetChecked(true);
    Calculate("12", "3", "6");
    QCOMPARE(display_events(), (Events{{QAccessible::TextRemoved, first},
                                       {QAccessible::TextInserted, QString::fromUtf8("6 А")}}));
    QCOMPARE(display->text(QAccessible::Value), QString::fromUtf8("6 А"));
    seen_.clear();
    Calculate("0", "3", "6");
    QCOMPARE(display_events(),
             (Events{{QAccessible::TextRemoved, QString::fromUtf8("6 А")},
                     {QAccessible::TextInserted, QString::fromUtf8("нужно ввести величину")}}));
  }

  // A change too large for a D-Bus message is told by its first 2^24 characters; the text the
  // reader asks for afterwards is whole.
  void largeChangesAreToldInPart() {
    if (qEnvironmentVariableIsSet("VUZ_A11Y_SESSION")) {
      QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    } else if (!QAccessible::isActive()) {
      QSKIP("no active accessibility bridge; run through a11y_session.sh");
    }
    constexpr int kTold = 1 << 24;
    const QString pasted = QString(kTold, QChar('7')) + QString(10, QChar('8'));
    Entry* field = Form1->Edit1->Field();
    field->setText("1");
    seen_.clear();
    field->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    field->paste();
    QGuiApplication::clipboard()->clear();
    const QString name = QString::fromUtf8("U, Вольт");
    std::vector<std::pair<QAccessible::Event, qsizetype>> told;
    for (const SeenEvent& e : seen_)
      if (e.name == name) told.emplace_back(e.type, e.text.size());
    using Told = std::vector<std::pair<QAccessible::Event, qsizetype>>;
    QCOMPARE(told, (Told{{QAccessible::TextRemoved, 1}, {QAccessible::TextInserted, kTold}}));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(iface->textInterface()->characterCount(), int(pasted.size()));
    QCOMPARE(iface->text(QAccessible::Value), pasted);
  }

  void destroyedWithTheForm() {
    QAccessibleInterface* display = StaticText(kDisplay);
    QVERIFY(display != nullptr);
    const QAccessible::Id id = QAccessible::uniqueId(display);
    QCOMPARE(QAccessible::accessibleInterface(id), display);
    delete Form1;
    Form1 = nullptr;
    QCOMPARE(QAccessible::accessibleInterface(id), static_cast<QAccessibleInterface*>(nullptr));
  }
};

VUZ_UI_TEST_MAIN(AccessibleTest)
#include "test_accessible.moc"
