// The application object with the real main window: the error box of a failed command (its
// caption, text, icon, button and modality, the window afterwards), EAbort showing nothing,
// failures that are not of the platform's classes, the box on the active window's screen,
// what the desktop is told about the program (title, icon, icon name, WM_CLASS), and the
// decimal separator following the desktop while the program runs.
// GIO first: its headers use the word "signals", which Qt would otherwise define away.
#include <gio/gio.h>

#include <QApplication>
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>
#include <utility>

#include "Application.h"
#include "FailureReport.h"
#include "FloatText.h"
#include "MainIcon.h"
#include "NumberSettings.h"
#include "ProgramFile.h"
#include "SysUtils.h"
#include "Title.h"
#include "Unit1.h"

namespace {

QWidget* MainWindow() { return Form1->Widget()->window(); }
QWindow* MainWindowHandle() { return MainWindow()->windowHandle(); }
QString Caption(const TLabel* label) { return QString::fromStdString(label->Caption()); }
QString Text(const TEdit* edit) { return QString::fromStdString(edit->Text()); }

// The centre of a control in the coordinates of the main window, for events that come in
// through the window as the window system delivers them (and are blocked like them).
QPoint CentreInWindow(const TWinControl* control) {
  const QWidget* widget = control->Widget();
  return widget->mapTo(MainWindow(), widget->rect().center());
}

void TypeEntries(const char* u, const char* r1, const char* r2) {
  Form1->Edit1->SetText(u);
  Form1->Edit2->SetText(r1);
  Form1->Edit3->SetText(r2);
}

QStringList Captions() {
  QStringList captions;
  for (const TLabel* label :
       {Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label6})
    captions << Caption(label);
  return captions;
}

int VisibleMessageBoxes() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++count;
  return count;
}

// What a test saw of the box that was up, taken while it was up.
struct BoxSeen {
  bool shown = false;
  QString caption;
  QString text;
  QString details;
  QString spoken;  // what a screen reader reads as the message (the label's name)
  QString copied;  // what Ctrl+C on the box put on the clipboard
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons standard_buttons;
  int buttons = 0;
  Qt::WindowModality modality = Qt::NonModal;
  Qt::TextFormat format = Qt::AutoText;
  QWidget* owner = nullptr;
  QPoint centre;
  QString screen;
};

BoxSeen Look(QMessageBox* box) {
  BoxSeen seen;
  seen.shown = true;
  seen.caption = box->windowTitle();
  seen.text = box->text();
  seen.details = box->detailedText();
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    seen.spoken = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  seen.copied = QGuiApplication::clipboard()->text();
  seen.icon = box->icon();
  seen.standard_buttons = box->standardButtons();
  seen.buttons = static_cast<int>(box->buttons().size());
  seen.modality = box->windowModality();
  seen.format = box->textFormat();
  seen.owner = box->parentWidget();
  seen.centre = box->frameGeometry().center();
  seen.screen = box->screen() != nullptr ? box->screen()->name() : QString();
  return seen;
}

// What of a text a reader sees: the text without its format characters (zero-width spaces,
// direction marks and isolates).
QString Visible(QString text) {
  text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
  return text;
}

// Looks at the modal box once it is up and dismisses it (or hands it to `while_up`). It waits
// for the box by what is seen, a message box up as the active modal window, polling until then
// however long the box takes to come up (the first box of a process takes over a second under an
// emulator), and stops looking when the watch ends, so that it never takes another test's box.
class [[nodiscard]] BoxWatch {
 public:
  BoxWatch(BoxSeen& seen, std::function<void(QMessageBox*)> while_up) {
    QObject::connect(&poll_, &QTimer::timeout, [this, &seen, while_up] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      poll_.stop();
      seen = Look(box);
      if (while_up) {
        while_up(box);
      } else {
        box->close();
      }
    });
    poll_.start(5);
  }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

 private:
  QTimer poll_;
};

BoxWatch WhenBoxIsUp(BoxSeen& seen, std::function<void(QMessageBox*)> while_up = nullptr) {
  return BoxWatch(seen, std::move(while_up));
}

class EDerivedAbort : public EAbort {
 public:
  using EAbort::EAbort;
  const char* ClassName() const override { return "EDerivedAbort"; }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Application->CreateForm(Form1);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
  }

  void init() {
    TypeEntries("", "", "");
    Form1->RadioButton1->SetChecked(true);
    MainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
  }

  void desktopSeesTheTitleAndTheIcon() {
    // The test program's file is vuz_application_test: its title is "vuz_application_test" (the
    // first letter keeps its case).
    QCOMPARE(QString::fromStdString(Application->Title()), ApplicationTitle(ProgramFilePath()));
    QCOMPARE(QString::fromStdString(Application->Title()), QString("vuz_application_test"));
    QCOMPARE(MainWindow()->windowTitle(), QString("Vuzurivov"));  // nothing appended
    QCOMPARE(MainWindow()->windowIconText(), QString("vuz_application_test"));
    QCOMPARE(QCoreApplication::applicationName(), QString("vuz_application_test"));
    QVERIFY(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    // MAINICON, not the theme's default: the 32x32 image's pixels.
    const QImage shown = MainWindow()->windowIcon().pixmap(32, 32).toImage();
    const QImage icon =
        QImage(QString::fromLatin1(kMainIconResource)).convertToFormat(shown.format());
    QVERIFY(!icon.isNull());
    QCOMPARE(shown.scaled(32, 32), icon);
  }

  void errorBox_data() {
    QTest::addColumn<QString>("u");
    QTest::addColumn<QString>("r1");
    QTest::addColumn<QString>("r2");
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("captions");  // empty: as before the command
    QTest::addColumn<QString>("dismiss");

    QTest::newRow("not a number, Escape")
        << "abc"
        << "3"
        << "6" << false << "'abc' is not a valid floating point value." << QStringList()
        << "escape";
    QTest::newRow("markup is text, Enter")
        << "12"
        << "<b>3</b>"
        << "6" << false << "'<b>3</b>' is not a valid floating point value." << QStringList()
        << "enter";
    QTest::newRow("empty entry, OK")
        << "12"
        << "3"
        << "" << false << "'' is not a valid floating point value." << QStringList() << "ok";
    // R = 1 + (-1) = 0: the resistor boxes are written before the division fails, and stay.
    QTest::newRow("division by zero, close box")
        << "12"
        << "1"
        << "-1" << false << "Floating point division by zero."
        << QStringList{"", " ", " ", "1 Ом", "-1 Ом"} << "close";
  }

  void errorBox() {
    QFETCH(QString, u);
    QFETCH(QString, r1);
    QFETCH(QString, r2);
    QFETCH(bool, parallel);
    QFETCH(QString, text);
    QFETCH(QStringList, captions);
    QFETCH(QString, dismiss);

    TypeEntries(u.toUtf8(), r1.toUtf8(), r2.toUtf8());
    (parallel ? Form1->RadioButton2 : Form1->RadioButton1)->SetChecked(true);
    Form1->Label2->SetCaption("");
    Form1->Edit3->Widget()->setFocus(Qt::OtherFocusReason);
    const QStringList before = Captions();
    if (captions.isEmpty()) captions = before;

    QString edit3_while_up;
    int boxes_while_up = 0;
    bool main_window_blocked = false;
    BoxSeen seen;
    const BoxWatch watch = WhenBoxIsUp(seen, [&](QMessageBox* box) {
      // The main window takes no key and no click while the box is up.
      main_window_blocked = MainWindowIsBlocked();
      QTest::keyClick(MainWindowHandle(), '9');
      QTest::keyClick(MainWindowHandle(), Qt::Key_Return);
      QTest::mouseClick(MainWindowHandle(), Qt::LeftButton, {}, CentreInWindow(Form1->Button1));
      edit3_while_up = Text(Form1->Edit3);
      boxes_while_up = VisibleMessageBoxes();
      if (dismiss == "escape") {
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
      } else if (dismiss == "enter") {
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
      } else if (dismiss == "ok") {
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      } else {
        box->windowHandle()->close();  // as the window manager's close does
      }
    });
    // Enter in R2, as the user presses it: the calculation fails, the box shows, and the
    // key press returns once the box is dismissed.
    QTest::keyClick(MainWindowHandle(), Qt::Key_Return);

    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QString::fromStdString(Application->Title()));
    QCOMPARE(seen.spoken, text);
    QCOMPARE(Visible(seen.text), text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.standard_buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(seen.owner, MainWindow());
    QVERIFY(main_window_blocked);
    QCOMPARE(edit3_while_up, r2);  // the '9' did not arrive
    QCOMPARE(boxes_while_up, 1);   // neither Enter nor the click ran the command again
    QCOMPARE(VisibleMessageBoxes(), 0);

    // The window as the failed command left it, active, with the focus where it was.
    QCOMPARE(QApplication::activeWindow(), MainWindow());
    QCOMPARE(QApplication::focusWidget(), Form1->Edit3->Widget());
    QCOMPARE(Text(Form1->Edit1), u);
    QCOMPARE(Text(Form1->Edit2), r1);
    QCOMPARE(Text(Form1->Edit3), r2);
    QCOMPARE(Captions(), captions);

    // "считать" works at once, by Enter and by a click through the window.
    TypeEntries("12", "3", "6");
    Form1->RadioButton1->SetChecked(true);
    Form1->Edit3->Widget()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(MainWindowHandle(), Qt::Key_Return);
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("1.33333333333333 А"));
    Form1->Edit1->SetText("24");
    QTest::mouseClick(MainWindowHandle(), Qt::LeftButton, {}, CentreInWindow(Form1->Button1));
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("2.66666666666667 А"));
  }

  void failuresOutsideThePlatformsClasses_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");  // empty: nothing is shown
    QTest::addColumn<QString>("text");     // a pattern

    QTest::newRow("EAbort") << 0 << QString() << QString();
    QTest::newRow("a class derived from EAbort") << 1 << QString() << QString();
    QTest::newRow("a standard exception")
        << 2 << "Application Error"
        << "^Exception std::runtime_error in module vuz_application_test at 00000000\\.\nboom\\.$";
    QTest::newRow("not an exception class")
        << 3 << "Application Error"
        << "^Exception int in module vuz_application_test at 00000000\\.\n$";
  }

  // Failures that leave a handler through the layer's dispatch.
  void failuresOutsideThePlatformsClasses() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    BoxSeen seen;
    const BoxWatch watch = WhenBoxIsUp(seen);
    Dispatch([kind] {
      switch (kind) {
        case 0:
          Raise(EAbort("quietly"));
        case 1:
          Raise(EDerivedAbort("quietly too"));
        case 2:
          throw std::runtime_error("boom");
        default:
          throw 42;
      }
    });
    QTest::qWait(20);  // the timer has fired: had a box come up, it would have been seen
    if (caption.isEmpty()) {
      QVERIFY(!seen.shown);
    } else {
      QVERIFY(seen.shown);
      QCOMPARE(seen.caption, caption);
      QVERIFY2(QRegularExpression(text).match(seen.text).hasMatch(), qPrintable(seen.text));
      QCOMPARE(seen.icon, QMessageBox::Critical);
      QCOMPARE(seen.buttons, 1);
      QCOMPARE(seen.owner, static_cast<QWidget*>(nullptr));
      QCOMPARE(seen.modality, Qt::ApplicationModal);
    }
    // The loop goes on, and the window is active again.
    QCOMPARE(QApplication::activeWindow(), MainWindow());
    Form1->Edit1->SetText("12");
    Form1->Edit2->SetText("3");
    Form1->Edit3->SetText("6");
    Form1->Button1->Click();
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("1.33333333333333 А"));
  }

  // An entry of a million characters: the box comes up at once and shows the message's
  // beginning and end; a screen reader reads it whole and Ctrl+C copies it whole. No details
  // (a million characters there take half a minute to lay out). An ordinary message is shown
  // whole.
  void longMessage() {
    const std::string entry(1000000, '7');
    Form1->Edit1->SetText("12");
    Form1->Edit2->SetText(entry);
    Form1->Edit3->SetText("6");
    BoxSeen seen;
    const BoxWatch watch = WhenBoxIsUp(seen);
    QElapsedTimer timer;
    timer.start();
    Dispatch([] { Form1->Button1->Click(); });
    QVERIFY(seen.shown);
    // At once: laid out whole (or with the message in the details) the box takes half a minute;
    // the bound leaves room for an emulator or a loaded machine (a native run takes about 0.1 s).
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    const QString whole = QString::fromStdString(ErrorBoxText(NotAFloatMessage(entry)));
    QVERIFY(seen.details.isEmpty());
    QCOMPARE(seen.spoken, whole);
    const QString rule = QStringLiteral("---------------------------\n");
    QCOMPARE(seen.copied,
             rule + seen.caption + "\n" + rule + whole + "\n" + rule + "OK   \n" + rule);
    QVERIFY(Visible(seen.text).startsWith(whole.left(300) + QChar(0x2026)));
    QVERIFY(Visible(seen.text).endsWith(QStringLiteral("7' is not a valid floating point value.")));
    QCOMPARE(Visible(seen.text).size(), 501);

    Form1->Edit2->SetText(std::string(999, '7') + "x");  // a message just over 1000 characters
    {
      const BoxWatch next = WhenBoxIsUp(seen);
      Dispatch([] { Form1->Button1->Click(); });
    }
    QCOMPARE(seen.spoken,
             QString::fromStdString(ErrorBoxText(NotAFloatMessage(std::string(999, '7') + "x"))));
    QVERIFY(Visible(seen.text).size() < seen.spoken.size());
    Form1->Edit2->SetText(std::string(950, '7') + "x");  // one of 993 characters is shown whole
    {
      const BoxWatch next = WhenBoxIsUp(seen);
      Dispatch([] { Form1->Button1->Click(); });
    }
    QCOMPARE(Visible(seen.text),
             QString::fromStdString(ErrorBoxText(NotAFloatMessage(std::string(950, '7') + "x"))));
    QVERIFY(seen.details.isEmpty());
    QCOMPARE(seen.spoken, Visible(seen.text));
    QVERIFY(seen.copied.contains(rule + seen.spoken + "\n"));
    QCOMPARE(seen.buttons, 1);
  }

  // Entries that make a message hard to lay out: the box, on the screen, holds the whole text
  // it shows, from the message's beginning to its end, a run without blanks broken anywhere;
  // direction marks in the quoted entry reorder nothing outside the quotes. What a screen
  // reader reads and Ctrl+C copies is the message as it is.
  void hardMessage_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("2,000 letters") << QString(2000, QLatin1Char('a'));
    QTest::newRow("a million digits") << QString(1000000, QLatin1Char('1'));
    QTest::newRow("900 Cyrillic letters") << QString(900, QChar(0x0436));
    QTest::newRow("letters with accents") << QString::fromUtf8("e\u0301").repeated(400);
    QTest::newRow("long words between blanks")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz ").repeated(35);
    QTest::newRow("right-to-left override") << QString::fromUtf8("\u202E123");
    QTest::newRow("right-to-left isolate not closed") << QString::fromUtf8("abc\u2067def");
    QTest::newRow("a pop before an override") << QString::fromUtf8("\u2069\u202E123");
    QTest::newRow("embeddings and overrides")
        << QString::fromUtf8("\u202B\u202D1\u202C\u202E2\u2066");
    QTest::newRow("Hebrew") << QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
    QTest::newRow("Arabic digits, long") << QString(1200, QChar(0x0661));
  }

  void hardMessage() {
    QFETCH(QString, entry);
    Form1->Edit1->SetText("12");
    Form1->Edit2->SetText(entry.toStdString());
    Form1->Edit3->SetText("6");
    const QString message =
        QString::fromStdString(ErrorBoxText(NotAFloatMessage(entry.toStdString())));
    BoxSeen seen;
    QRect box_on_screen, screen, label_in_box, label_contents, text_needs;
    QList<qreal> quote_x, words_x;  // where the quoted text and the box's words are drawn
    const BoxWatch watch = WhenBoxIsUp(seen, [&](QMessageBox* box) {
      // Laid out as it was shown (no waiting here: the watchdog would take the box away).
      box_on_screen = box->frameGeometry();
      screen = box->screen()->availableGeometry();
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      label_in_box = label->geometry();
      label_contents = label->contentsRect();
      text_needs = label->fontMetrics().boundingRect(
          label_contents, Qt::TextWordWrap | label->alignment(), label->text());
      // The shown text on one line, in the label's font and direction, as the label lays it out.
      QTextLayout layout(label->text(), label->font());
      QTextOption option;
      option.setTextDirection(label->layoutDirection());
      layout.setTextOption(option);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      line.setLineWidth(1e9);
      layout.endLayout();
      const qsizetype close = label->text().lastIndexOf(QLatin1Char('\''));
      for (qsizetype i = 0; i < label->text().size(); ++i)
        (i > 0 && i < close ? quote_x : words_x) << line.cursorToX(static_cast<int>(i));
      box->close();
    });
    Dispatch([] { Form1->Button1->Click(); });
    QVERIFY(seen.shown);
    QVERIFY2(screen.contains(box_on_screen), qPrintable(QString("box %1,%2 %3x%4")
                                                            .arg(box_on_screen.x())
                                                            .arg(box_on_screen.y())
                                                            .arg(box_on_screen.width())
                                                            .arg(box_on_screen.height())));
    QVERIFY(QRect(QPoint(), box_on_screen.size()).contains(label_in_box));
    QVERIFY2(text_needs.width() <= label_contents.width() &&
                 text_needs.height() <= label_contents.height(),
             qPrintable(QString("the text needs %1x%2, the label has %3x%4")
                            .arg(text_needs.width())
                            .arg(text_needs.height())
                            .arg(label_contents.width())
                            .arg(label_contents.height())));
    const QString shown = Visible(seen.text);
    const QString visible = Visible(message);
    QVERIFY2(shown.startsWith(visible.left(qMin<qsizetype>(visible.size(), 250))),
             qPrintable(shown.left(300)));
    QVERIFY2(shown.endsWith(visible.right(qMin<qsizetype>(visible.size(), 150))),
             qPrintable(shown.right(200)));
    // The opening quote comes first, the box's words after the quoted text, left to right.
    QVERIFY(!words_x.isEmpty());
    for (qreal x : quote_x) {
      QVERIFY2(
          x >= words_x.first() && x <= words_x.at(1),
          qPrintable(QString("%1 outside %2..%3").arg(x).arg(words_x.first()).arg(words_x.at(1))));
    }
    for (qsizetype i = 2; i < words_x.size(); ++i)
      QVERIFY2(words_x.at(i) > words_x.at(i - 1), qPrintable(QString::number(i)));
    QCOMPARE(seen.spoken, message);
    const QString rule = QStringLiteral("---------------------------\n");
    QVERIFY(seen.copied.contains(rule + message + "\n" + rule));
  }

  // Run with GNOME's key in the memory backend, without LC_ALL and with LANG=C: a change of
  // the regional format while the program runs reaches the next calculation.
  void separatorFollowsTheDesktop() {
    if (qEnvironmentVariable("GSETTINGS_BACKEND") != "memory" ||
        qEnvironmentVariableIsSet("LC_ALL"))
      QSKIP("needs GSETTINGS_BACKEND=memory and no LC_ALL");
    GSettings* settings = g_settings_new("org.gnome.system.locale");
    const auto set_region = [settings](const char* region) {
      g_settings_set_string(settings, "region", region);
      g_settings_sync();
    };
    TypeEntries("1,5", "1", "2");
    set_region("de_DE.UTF-8");
    QTRY_COMPARE(DecimalSeparator(), ',');
    Form1->Button1->Click();
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("0,5 А"));
    set_region("");  // back to the environment: LANG=C
    QTRY_COMPARE(DecimalSeparator(), '.');
    TypeEntries("1.5", "1", "2");
    Form1->Button1->Click();
    QCOMPARE(Caption(Form1->Label2), QString::fromUtf8("0.5 А"));
    g_object_unref(settings);
  }

  // With two screens (run with a configuration of two): the box comes up in the middle of
  // the screen of the active window.
  void boxOnTheActiveWindowsScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) QSKIP("needs two screens");
    for (QScreen* screen : screens) {
      MainWindow()->move(screen->geometry().topLeft() + QPoint(40, 30));
      QTRY_COMPARE(MainWindow()->screen(), screen);
      MainWindow()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
      BoxSeen seen;
      const BoxWatch watch = WhenBoxIsUp(seen);
      Dispatch([] { Raise(EConvertError("on this screen")); });
      QVERIFY(seen.shown);
      QCOMPARE(seen.screen, screen->name());
      QVERIFY2((seen.centre - screen->geometry().center()).manhattanLength() <= 2,
               qPrintable(QString("box centre %1,%2").arg(seen.centre.x()).arg(seen.centre.y())));
    }
    MainWindow()->move(screens.first()->geometry().topLeft() + QPoint(40, 30));
  }

  // A display left without monitors gives the toolkit a screen of no size, for which the box
  // would lay itself out 0 pixels wide, a window the window system does not show: the box takes
  // its contents' size, is shown, centred on the main window, and blocks it as ever.
  void boxOnAScreenOfNoSize() {
    if (!MainWindow()->screen()->geometry().isEmpty()) QSKIP("needs a screen of no size");
    QSize size;
    bool shown = false;
    bool blocked = false;
    BoxSeen seen;
    const BoxWatch watch = WhenBoxIsUp(seen, [&](QMessageBox* box) {
      size = box->size();
      shown = box->windowHandle() != nullptr && box->windowHandle()->isVisible();
      blocked = MainWindowIsBlocked();
      box->close();
    });
    Dispatch([] { Raise(EConvertError("'x' is not a valid floating point value")); });
    QVERIFY(seen.shown);
    QVERIFY2(size.width() >= 100 && size.height() >= 50,
             qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
    QVERIFY(shown);
    QVERIFY(blocked);
    const QPoint centre = MainWindow()->frameGeometry().center();
    QVERIFY2((seen.centre - centre).manhattanLength() <= 2,
             qPrintable(QString("box centre %1,%2 size %3x%4, the main window's %5,%6")
                            .arg(seen.centre.x())
                            .arg(seen.centre.y())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(centre.x())
                            .arg(centre.y())));
  }

  // A failure while the box is up (from a timer, say) brings no second box, whose loop would
  // run inside the first one's: the box that is up stays the only one.
  void noSecondBoxWhileOneIsUp() {
    int second_boxes = 0;
    bool returned = false;
    BoxSeen seen;
    const BoxWatch watch = WhenBoxIsUp(seen, [&](QMessageBox* box) {
      // Closes a second box should one come up, so that the test ends either way.
      QTimer::singleShot(100, [&second_boxes, box] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          auto* other = qobject_cast<QMessageBox*>(widget);
          if (other == nullptr || other == box || !other->isVisible()) continue;
          ++second_boxes;
          other->close();
        }
      });
      Dispatch([] { Raise(EConvertError("a failure while the box is up")); });
      returned = true;
      QTest::qWait(200);
      box->close();
    });
    Dispatch([] { Raise(EConvertError("the first failure")); });
    QVERIFY(seen.shown);
    QVERIFY(returned);
    QCOMPARE(second_boxes, 0);
    QCOMPARE(VisibleMessageBoxes(), 0);
  }

 private:
  static bool MainWindowIsBlocked() {
    // A window is blocked when a modal window other than itself is up.
    QWindow* modal = QGuiApplication::modalWindow();
    return modal != nullptr && modal != MainWindowHandle();
  }
};

int main(int argc, char** argv) {
  new TApplication(argc, argv);
  int status = 0;
  {
    // No test may hang on a box it did not expect: a modal window that has stayed up for a
    // minute, far longer than any test's box takes to come up and be looked at even under an
    // emulator, is closed. (A test's own box is dismissed by its BoxWatch.)
    QTimer watchdog;
    QPointer<QWidget> up;
    int ticks = 0;
    QObject::connect(&watchdog, &QTimer::timeout, [&up, &ticks] {
      QWidget* box = QApplication::activeModalWidget();
      if (box != up) {
        up = box;
        ticks = 0;
      }
      if (box == nullptr || ++ticks < 120) return;
      qWarning("closing an unexpected box: %s", qPrintable(box->windowTitle()));
      box->close();
      ticks = 0;
    });
    watchdog.start(500);
    ApplicationTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  delete Application;
  return status;
}

#include "ApplicationTest.moc"
