// The layer's entry: with ordinary texts it paints and edits exactly as Qt's QLineEdit does
// (the same keys given to both, the same pixels and the same text, caret and selection
// afterwards); with long texts it lays out only a stretch, and the whole text stays editable.
#include <ctime>
#include <limits>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>

#include "Entry.h"
#include "Graphics.h"
#include "../AddressSanitizer.h"
#include "UiTest.h"

namespace {

// One key press for the test tables. The default modifier lets a row write {Qt::Key_Home} for a
// plain press and {Qt::Key_A, Qt::ControlModifier} for a combination.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
using Keys = QList<Key>;

}  // namespace

// The macro specialises a Qt template, so it has to stand at global scope, between the two halves
// of the unnamed namespace. The test tables need it: addColumn<Keys> and QFETCH pass the key lists
// through QVariant.
Q_DECLARE_METATYPE(Keys)

namespace {

// Types `text` character by character.
Keys Typed(const QString& text) {
  // Qt numbers its letter keys by the capital's code, so both "x" and "X" become Qt::Key_X. No
  // Shift is added, so a capital's case is lost: the E of "1.79769313486232E308" is typed by Press
  // as "e".
  Keys keys;
  for (QChar c : text) keys.append({Qt::Key(c.toUpper().unicode()), Qt::NoModifier});
  return keys;
}

// Sends the keys in two ways: a printable one as a character, so that the event carries text to
// insert, and the others as a key code with their modifiers. It does not paint between keys; a
// caller that needs a paint after each key passes them singly, as Run does.
void Press(QWidget* widget, const Keys& keys) {
  for (const Key& k : keys) {
    // For the ASCII range, Qt's key codes equal the character codes, which is what makes the cast
    // below valid. Ctrl combinations are kept out, so that Ctrl+A goes as a command and not as the
    // letter "a".
    const bool printable = k.key >= Qt::Key_Space && k.key <= Qt::Key_AsciiTilde &&
                           !(k.modifiers & Qt::ControlModifier);
    if (printable) {
      QString text(QChar(static_cast<char16_t>(k.key)));
      // Key codes stand for capitals, so an unshifted letter is lowered: Qt::Key_X gives "x", and
      // with Shift "X". Digits, blanks and points are not changed by this.
      if (!(k.modifiers & Qt::ShiftModifier)) text = text.toLower();
      QTest::keyClick(widget, text.at(0).toLatin1(), k.modifiers);
    } else {
      QTest::keyClick(widget, k.key, k.modifiers);
    }
  }
}

// One top-level window holding `field` at the size of the form's entries (or wider).
struct Host {
  // The window becomes the field's parent and therefore its owner: it deletes the field when the
  // Host goes out of scope. A field must thus be made with new, must not be deleted by the test,
  // and must not be used after its Host is gone.
  QWidget window;
  explicit Host(QWidget* field, int width) {
    // The field lies 10 pixels inside the window on all sides: a width of 49 gives a window of 69
    // by 41 around a field of 49 by 21.
    window.setGeometry(100, 100, width + 20, 41);
    field->setParent(&window);
    field->setGeometry(10, 10, width, 21);
    // Both kinds of field get the same font here, without which neither the pixels nor the click
    // positions could be compared.
    field->setFont(ToQFont(TFont{}));
    window.show();
    window.activateWindow();
    // The wait comes before setFocus because the window system activates a window asynchronously.
    // The pictures depend on it: a field without the focus in an active window shows no caret.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::OtherFocusReason);
  }
};

// What the clipboard offers, counting each time its text is fetched: mime data of a kind of its
// own, as the platform brings another program's clipboard.
class FetchCountingMime : public QMimeData {
  Q_OBJECT

 public:
  // Mutable because retrieveData, which counts, is const in QMimeData.
  mutable int fetched = 0;

 protected:
  // QMimeData's text() gets its content through this function, while a question about the formats
  // alone does not come here. The counter therefore tells a look at the formats from a transfer of
  // the text. The base class still supplies the data, so a paste works as usual.
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    if (format == QLatin1String("text/plain")) ++fetched;
    return QMimeData::retrieveData(format, type);
  }
};

// What is left of a field after a run. It holds values only, so it stays usable once Run has
// destroyed the window and the field, and two runs can be compared although their fields never
// existed together.
struct State {
  QString text;
  int cursor;
  QString selected;
  QRect caret;  // as an input method asks for it after a paint
  QImage image;
};

// The keys one by one, the field painted after each, as on a screen.
template <class Field>
State Run(const QString& initial, int width, const Keys& keys) {
  // Made with new since the Host takes it over. Field may be any widget with QLineEdit's names for
  // these calls, which is how the same code drives QLineEdit and Entry.
  auto* field = new Field;
  Host host(field, width);
  field->setText(initial);
  // A paint can change a field's scroll position, so the one before the first key and those after
  // each key are part of the behaviour compared. Painting only at the end could leave another
  // stretch of the text in view.
  field->repaint();
  for (const Key& key : keys) {
    Press(field, {key});
    field->repaint();
  }
  // Asked for after the last paint, when the scroll position is settled, and before the field is
  // rendered once more by grab.
  const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The values stand in the order of State's members. One pixel format for both pictures makes
  // their comparison one of colours, not of the way a platform stores a grabbed picture.
  return {field->text(), field->cursorPosition(), field->selectedText(), caret,
          field->grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

// Gives a key straight to a model that has no widget around it. Caret and deletion keys need no
// text; for a key that is to insert a character the caller must pass it as text, as the length
// limit test does with "z".
void ModelKey(EntryModel& model, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  model.Key(&event);
}

}  // namespace

// Most tests here take a QLineEdit and an Entry through the same steps and compare the results, so
// the expected values are the toolkit's own and follow the Qt release in use. Where no such
// reference exists, as for very long texts or the answers of other releases, the expected values
// are written in the tables. Each slot ending in _data fills the table of the slot named without
// that ending.
class EntryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The caret stays drawn, so that the pictures do not depend on the moment of the blink.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }

  // No row says what should come out: sameAsLineEdit gets that from QLineEdit. A new case needs
  // only a text, a width and keys. At width 49 the longer texts must scroll; 120 leaves room for
  // rows about words and mixed directions.
  void sameAsLineEdit_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("width");
    QTest::addColumn<Keys>("keys");
    const Keys none;
    QTest::newRow("empty, caret only") << QString() << 49 << none;
    QTest::newRow("typed digits") << QString() << 49 << Typed("12");
    QTest::newRow("set text, caret at its end") << QString("3,5") << 49 << none;
    QTest::newRow("text wider than the entry, caret at the end")
        << QString("1234567890123") << 49 << none;
    // This text is entered with a small "e", since Typed presses no Shift, while the rows that set
    // the same text hold a capital. The two cases therefore do not show the same picture.
    QTest::newRow("typed past the right edge") << QString() << 49 << Typed("1.79769313486232E308");
    QTest::newRow("then Home") << QString("1.79769313486232E308") << 49 << Keys{{Qt::Key_Home}};
    QTest::newRow("Home, then Right three times")
        << QString("1.79769313486232E308") << 49
        << Keys{{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right}};
    // Setting the text leaves the caret at its end, so no End key is needed: ten steps left from
    // 13 take the caret to 3.
    QTest::newRow("End, Left past the left edge")
        << QString("1234567890123") << 49
        << Keys{{Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left},
                {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}};
    // The deletion takes the caret past the left edge: the caret goes to the edge, and only at
    // the next paint does the end of the text come to the right edge.
    QTest::newRow("End, Left to near the left edge, Backspace")
        << QString("1.79769313486232E308") << 49
        << (Keys{{Qt::Key_End}} + Keys(6, Key{Qt::Key_Left}) + Keys{{Qt::Key_Backspace}});
    QTest::newRow("select all") << QString("12") << 49 << Keys{{Qt::Key_A, Qt::ControlModifier}};
    QTest::newRow("Shift+Home selects backwards")
        << QString("4.7") << 49 << Keys{{Qt::Key_Home, Qt::ShiftModifier}};
    QTest::newRow("Shift+Left twice")
        << QString("2.2e-6") << 49
        << Keys{{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}};
    // With a selection, a plain Right drops it and puts the caret at its end instead of stepping
    // on. Here "2" is selected from 0 to 1 and the caret ends at 1, not 2.
    QTest::newRow("selection, then Right goes to its end")
        << QString("2.2e-6") << 49
        << Keys{{Qt::Key_Home}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right}};
    QTest::newRow("Backspace and Delete")
        << QString("12345") << 49 << Keys{{Qt::Key_Backspace}, {Qt::Key_Home}, {Qt::Key_Delete}};
    QTest::newRow("typing replaces the selection")
        << QString("abc") << 49 << (Keys{{Qt::Key_A, Qt::ControlModifier}} + Typed("9"));
    // The caret goes from 10 to 7 and then to 3, the starts of "def" and "abc"; Ctrl+Shift+Right
    // then selects forward from 3.
    QTest::newRow("words: Ctrl+Left, Ctrl+Shift+Right")
        << QString("12 abc def") << 120
        << Keys{{Qt::Key_Left, Qt::ControlModifier},
                {Qt::Key_Left, Qt::ControlModifier},
                {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}};
    QTest::newRow("Ctrl+Backspace deletes a word")
        << QString("12 abc") << 120 << Keys{{Qt::Key_Backspace, Qt::ControlModifier}};
    QTest::newRow("undo of typing")
        << QString("1") << 49 << (Typed("234") + Keys{{Qt::Key_Z, Qt::ControlModifier}});
    QTest::newRow("undo, then redo")
        << QString("1") << 49
        << (Typed("23") + Keys{{Qt::Key_Z, Qt::ControlModifier},
                               {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
    QTest::newRow("undo of a deletion")
        << QString("12345") << 49
        << Keys{{Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Z, Qt::ControlModifier}};
    // Undo steps as the line edit groups them.
    const Key undo{Qt::Key_Z, Qt::ControlModifier};
    // The caret is at 0 when the word deletion comes, so there is nothing before it to take and
    // "ab" stays.
    QTest::newRow("Ctrl+Backspace at the start deletes nothing")
        << QString() << 49
        << (Typed("ab") + Keys{{Qt::Key_Home}, {Qt::Key_Backspace, Qt::ControlModifier}});
    // After "2" the caret is already at the end, so none of these four keys can move it. The blank
    // typed next then still belongs to the same undo step, and one undo covers both characters.
    // The key's name goes into the row's name to keep the four rows apart.
    for (const Key& still :
         {Key{Qt::Key_End}, Key{Qt::Key_Right}, Key{Qt::Key_Right, Qt::ControlModifier},
          Key{Qt::Key_End, Qt::ShiftModifier}})
      QTest::addRow(
          "a caret key that moves nothing keeps the step (%s)",
          qPrintable(QKeySequence(QKeyCombination(still.modifiers, still.key)).toString()))
          << QString() << 49 << (Typed("2") + Keys{still} + Typed(" ") + Keys{undo});
    // The counterpart of the rows above: Left and Right bring the caret back to where it was, but
    // it did move, so the blank starts a step of its own.
    QTest::newRow("a caret key that moves ends the step")
        << QString() << 49
        << (Typed("2") + Keys{{Qt::Key_Left}, {Qt::Key_Right}} + Typed(" ") + Keys{undo});
    // Shift+Left selects the "b" of "ab", the key removes it and "x" is typed in its place, before
    // a single undo. Backspace and Delete are both tried because they remove a selection by
    // different keys; the number in the row's name is the key's code.
    for (const Key& remove : {Key{Qt::Key_Backspace}, Key{Qt::Key_Delete}})
      QTest::addRow("undo of typing over a removed selection selects it again (%d)",
                    int(remove.key))
          << QString() << 49
          << (Typed("ab") + Keys{{Qt::Key_Left, Qt::ShiftModifier}, remove} + Typed("x") +
              Keys{undo});
    QTest::newRow("typing after an undone Shift+Backspace joins the step before")
        << QString() << 49
        << (Typed("a") + Keys{{Qt::Key_Backspace, Qt::ShiftModifier}, undo} + Typed("b") +
            Keys{undo});
    QTest::newRow("Backspace, then typing: two steps")
        << QString() << 49 << (Typed("abc") + Keys{{Qt::Key_Backspace}} + Typed("d") + Keys{undo});
    // The two Left keys put the caret in the middle of "abcd", so that "x" makes "abxcd" in a
    // separate step. Two undos and a redo then check that redo starts from the right place in the
    // history.
    QTest::newRow("undo, undo, redo")
        << QString() << 49
        << (Typed("abcd") + Keys{{Qt::Key_Left}, {Qt::Key_Left}} + Typed("x") +
            Keys{undo, undo, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
    // With right-to-left text the visual and the logical direction differ: the field aligns the
    // text at its right edge, and the arrow keys and Home must agree with the line edit there too.
    QTest::newRow("right to left, aligned right")
        << QString::fromUtf8("שלום") << 49 << Keys{{Qt::Key_Left}};
    QTest::newRow("digits, then right to left")
        << QString::fromUtf8("12 שלום") << 120 << Keys{{Qt::Key_Home}};
    QTest::newRow("right to left past the edge")
        << QString::fromUtf8("שלום עולם שלום עולם") << 49
        << Keys{{Qt::Key_Home}, {Qt::Key_Left}, {Qt::Key_Left}};
    QTest::newRow("Cyrillic and a blank")
        << QString::fromUtf8("ввод Ом") << 120 << Keys{{Qt::Key_Left}};
  }
  // Runs the two fields one after the other, each alone in its own active window. The pixels are
  // compared last, so that a wrong text, caret or selection is reported as such and not as a mere
  // difference in the picture.
  void sameAsLineEdit() {
    QFETCH(QString, initial);
    QFETCH(int, width);
    QFETCH(Keys, keys);
    const State stock = Run<QLineEdit>(initial, width, keys);
    const State ours = Run<Entry>(initial, width, keys);
    QCOMPARE(ours.text, stock.text);
    QCOMPARE(ours.cursor, stock.cursor);
    QCOMPARE(ours.selected, stock.selected);
    QCOMPARE(ours.caret, stock.caret);
    QCOMPARE(ours.image.size(), stock.image.size());
    // QCOMPARE on two images would only say that they differ, so both are written to the temp
    // folder first, where they can be looked at side by side.
    if (ours.image != stock.image) {
      stock.image.save(QDir::temp().filePath("entry-stock.png"));
      ours.image.save(QDir::temp().filePath("entry-ours.png"));
      QFAIL(
          "the entry paints other pixels than QLineEdit (entry-stock.png, entry-ours.png in the "
          "temp folder)");
    }
  }

  // In the last row both parts come in one event: "12" is committed behind the "3", and "e" is
  // then shown as being composed at the new caret. The field's text becomes "312", since a
  // composition is displayed but is not part of the text.
  void inputMethodLikeLineEdit_data() {
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::newRow("committed text") << QString() << QString::fromUtf8("ом");
    QTest::newRow("text being composed") << QString::fromUtf8("ж") << QString();
    QTest::newRow("composed after a commit") << QString("e") << QString("12");
  }
  void inputMethodLikeLineEdit() {
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    // Both strings travel in one event, as an input method may send them; the empty list means no
    // attributes for the composed text, so no caret place or format of its own.
    const auto compose = [&](QWidget* field) {
      QInputMethodEvent event(preedit, {});
      event.setCommitString(commit);
      QCoreApplication::sendEvent(field, &event);
    };
    auto* stock = new QLineEdit;
    Host stock_host(stock, 49);
    stock->setText("3");
    compose(stock);
    // Taken before the second window is opened: Host activates each new window, which takes the
    // focus and with it the caret from the field shown before. The same order holds in the other
    // tests that keep both fields alive.
    const QImage stock_image = stock->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto* ours = new Entry;
    Host ours_host(ours, 49);
    ours->setText("3");
    compose(ours);
    QCOMPARE(ours->text(), stock->text());
    QCOMPARE(ours->cursorPosition(), stock->cursorPosition());
    QCOMPARE(ours->grab().toImage().convertToFormat(QImage::Format_RGB32), stock_image);
    // The text around the caret and the caret's place in it are what an input method works from,
    // so these must agree as well as the visible result.
    QCOMPARE(ours->inputMethodQuery(Qt::ImSurroundingText),
             stock->inputMethodQuery(Qt::ImSurroundingText));
    QCOMPARE(ours->inputMethodQuery(Qt::ImCursorPosition),
             stock->inputMethodQuery(Qt::ImCursorPosition));
  }

  // A click beside a composition takes it down (the caret goes where the click fell); one on it
  // is the input method's and leaves the entry as it was.
  void inputMethodClickLikeLineEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<int>("x");
    QTest::newRow("beside, before it") << QString("abcd") << QString("ni") << 2;
    QTest::newRow("on it") << QString("a") << QString("nihao") << 20;
    QTest::newRow("at its start") << QString("ab") << QString("ni") << 13;
    // The word "third" in this name is read by the test, which then sends a double click first.
    // Renaming the row would silently change what it tests.
    QTest::newRow("beside, a third click") << QString("ab cd") << QString("ni") << 6;
  }
  void inputMethodClickLikeLineEdit() {
    QFETCH(QString, text);
    QFETCH(QString, preedit);
    QFETCH(int, x);
    // Returns the picture after the click, while the text, the caret and the selection are
    // compared later from the fields themselves.
    const auto click = [&](QWidget* field) {
      // The double click comes just before the composition, so that the single click further down
      // falls within the double-click interval and counts as the third.
      if (QString(QTest::currentDataTag()).contains("third"))
        QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(x, 10));
      QInputMethodEvent composing(preedit, {});
      QCoreApplication::sendEvent(field, &composing);
      // Painted before the click so that the composed text is laid out and shown when the click's
      // x is matched against it.
      field->repaint();
      QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, 10));
      field->repaint();
      return field->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto* stock = new QLineEdit;
    Host stock_host(stock, 100);
    stock->setText(text);
    // The whole sequence, its picture included, is finished for the line edit before the second
    // window takes over the focus.
    const QImage expected = click(stock);
    auto* ours = new Entry;
    Host ours_host(ours, 100);
    ours->setText(text);
    const QImage actual = click(ours);
    QCOMPARE(ours->text(), stock->text());
    QCOMPARE(ours->cursorPosition(), stock->cursorPosition());
    QCOMPARE(ours->selectedText(), stock->selectedText());
    QCOMPARE(ours->inputMethodQuery(Qt::ImCursorRectangle),
             stock->inputMethodQuery(Qt::ImCursorRectangle));
    QCOMPARE(actual, expected);
  }

  void mouseLikeLineEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("x");
    // Seven actions at five places make 35 rows. The places run from just inside the left edge to
    // 70 in a field 100 wide, so that clicks fall in different words, between them and far to the
    // right.
    for (int x : {3, 9, 20, 33, 70}) {
      QTest::addRow("click at %d", x) << QString("12.5 ab cd") << "click" << x;
      QTest::addRow("double click at %d", x) << QString("12.5 ab cd") << "double" << x;
      QTest::addRow("Shift+click at %d after Home", x) << QString("12.5 ab cd") << "shift" << x;
      QTest::addRow("drag from 5 to %d", x) << QString("12.5 ab cd") << "drag" << x;
      // Every button but the right one places the caret; a third press within the double-click
      // interval selects all, whichever button it is.
      QTest::addRow("back button at %d", x) << QString("12.5 ab cd") << "back" << x;
      QTest::addRow("Shift+forward button at %d after Home", x)
          << QString("12.5 ab cd") << "shift forward" << x;
      QTest::addRow("double click at 6, middle button at %d", x)
          << QString("12.5 ab cd") << "double middle" << x;
    }
  }
  // The action's name from the table picks the events. A name not listed in the chain below falls
  // through to the drag, so a new action needs a branch of its own.
  void mouseLikeLineEdit() {
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(int, x);
    const auto act = [&](QWidget* field) {
      const QPoint at(x, 10);
      if (action == "click") {
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, at);
      } else if (action == "double") {
        QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, at);
      } else if (action == "shift") {
        // Home puts the caret at 0 first, so the Shift+click has a known anchor: it selects from
        // the text's start to the place clicked.
        QTest::keyClick(field, Qt::Key_Home);
        QTest::mouseClick(field, Qt::LeftButton, Qt::ShiftModifier, at);
      } else if (action == "back") {
        QTest::mouseClick(field, Qt::BackButton, Qt::NoModifier, at);
      } else if (action == "shift forward") {
        QTest::keyClick(field, Qt::Key_Home);
        QTest::mouseClick(field, Qt::ForwardButton, Qt::ShiftModifier, at);
      } else if (action == "double middle") {
        // The double click is always at 6 and only the middle button's press is at x, so the third
        // press can be far from the first two.
        QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
        QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier, at);
      } else {
        // The drag starts at 5 in all rows. The move must come between press and release, for it
        // is while the button is held that the selection is extended.
        QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        QTest::mouseMove(field, at);
        QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, at);
      }
    };
    auto* stock = new QLineEdit;
    Host stock_host(stock, 100);
    stock->setText(text);
    act(stock);
    const QImage stock_image = stock->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto* ours = new Entry;
    Host ours_host(ours, 100);
    ours->setText(text);
    act(ours);
    QCOMPARE(ours->text(), stock->text());
    QCOMPARE(ours->cursorPosition(), stock->cursorPosition());
    QCOMPARE(ours->selectedText(), stock->selectedText());
    QCOMPARE(ours->grab().toImage().convertToFormat(QImage::Format_RGB32), stock_image);
  }

  // The caret's and the anchor's rectangles as input methods ask for them (the anchor's own
  // rectangle where text is selected, the caret's with none), also while composing and on a line
  // made taller by characters of a fallback font.
  void inputMethodRectanglesLikeLineEdit_data() {
    // The first row has no selection, the next ones select in both directions, so that the caret
    // and the anchor lie at different ends. The Shift+Home row selects the whole long text from
    // its end, which leaves the caret and the anchor too far apart for both to be in view at width
    // 49.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("preedit");
    const Key shift_left{Qt::Key_Left, Qt::ShiftModifier},
        shift_right{Qt::Key_Right, Qt::ShiftModifier};
    QTest::newRow("caret") << QString("12,5") << Keys{{Qt::Key_Left}} << QString();
    QTest::newRow("selected rightwards")
        << QString("12,5 ab") << Keys{{Qt::Key_Home}, shift_right, shift_right, shift_right}
        << QString();
    QTest::newRow("selected leftwards")
        << QString("12,5 ab") << Keys{shift_left, shift_left, shift_left} << QString();
    QTest::newRow("selected from past the left edge")
        << QString("1.79769313486232E308") << Keys{{Qt::Key_Home, Qt::ShiftModifier}} << QString();
    QTest::newRow("composing") << QString("3") << Keys{} << QString::fromUtf8("жи");
    QTest::newRow("a taller line, selected")
        << QString::fromUtf8("1\u20DD 2\u20DD") << Keys{shift_left, shift_left} << QString();
  }
  void inputMethodRectanglesLikeLineEdit() {
    QFETCH(QString, text);
    QFETCH(Keys, keys);
    QFETCH(QString, preedit);
    // Keys first, then the composition, with a paint after each, because the rectangles depend on
    // the scroll position the last paint left. Rows without a composition get no input method
    // event at all.
    const auto answers = [&](QWidget* field) {
      Press(field, keys);
      field->repaint();
      if (!preedit.isEmpty()) {
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(field, &event);
        field->repaint();
      }
      // toRect makes the answers comparable whether a field returns a QRect or a QRectF in the
      // variant.
      return std::pair(field->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                       field->inputMethodQuery(Qt::ImAnchorRectangle).toRect());
    };
    auto* stock = new QLineEdit;
    Host stock_host(stock, 49);
    stock->setText(text);
    const auto expected = answers(stock);
    auto* ours = new Entry;
    Host ours_host(ours, 49);
    ours->setText(text);
    const auto actual = answers(ours);
    QCOMPARE(actual.first, expected.first);
    QCOMPARE(actual.second, expected.second);
  }

  // Compares not only the text after the drop but also whether the drop was accepted, which is
  // what the source of a drag is told.
  void dropLikeLineEdit() {
    const auto drop = [](QWidget* field) {
      // The events hold only a pointer to this data, so it is declared before them and outlives
      // both.
      QMimeData data;
      data.setText("45");
      // A drop is preceded by an enter event at the same place, as in a real drag; the field can
      // decide there whether it takes the data.
      QDragEnterEvent enter(QPoint(9, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(field, &enter);
      QDropEvent dropped(QPointF(9, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(field, &dropped);
      return dropped.isAccepted();
    };
    auto* stock = new QLineEdit;
    Host stock_host(stock, 49);
    stock->setText("123");
    const bool stock_took = drop(stock);
    auto* ours = new Entry;
    Host ours_host(ours, 49);
    ours->setText("123");
    QCOMPARE(drop(ours), stock_took);
    QCOMPARE(ours->text(), stock->text());
    QCOMPARE(ours->cursorPosition(), stock->cursorPosition());
    QCOMPARE(ours->selectedText(), stock->selectedText());
  }

  // Has no line edit beside it: the expected values are written out. From "12 34" the selection of
  // 2 characters at 3 is copied and then cut, which leaves "12 "; pasted at the start it gives
  // "3412 " with the caret at 2, behind the pasted text.
  void clipboardLikeLineEdit() {
    auto* field = new Entry;
    Host host(field, 49);
    field->setText("12 34");
    field->setSelection(3, 2);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("34"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field->text(), QString("12 "));
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QString("3412 "));
    QCOMPARE(field->cursorPosition(), 2);
  }

  // The context menu enables Paste by the formats another program's clipboard names, without
  // fetching the text: a text of any size would come over only to be looked at. This program's
  // own empty text disables it, as in the line edit.
  void contextMenuOnlyAsksForTheFormats() {
    auto* field = new Entry;
    Host host(field, 49);
    // Opens the context menu, reads the state of Paste and closes the menu again. The result is 1
    // for enabled, 0 for disabled and -1 if no menu or no such action was found, so that a missing
    // entry cannot pass for a disabled one.
    const auto paste_enabled = [field] {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                              field->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(field, &event);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return -1;
      int enabled = -1;
      // The action is found by Qt's own translation of its name in the QLineEdit context, so the
      // test works in other languages. Only the beginning is compared, since a shortcut may follow
      // the name in the text.
      for (QAction* action : menu->actions())
        if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
          enabled = action->isEnabled();
      menu->close();
      // A menu that deletes itself on closing does so through a deferred delete event. Sending
      // those events now removes it before the next call opens another.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return enabled;
    };
    // The clipboard takes ownership of the mime data, so neither this object nor the counting one
    // further down is deleted here.
    auto* picture = new QMimeData;
    picture->setData("image/png", QByteArray("\x89PNG"));
    QGuiApplication::clipboard()->setMimeData(picture);
    QCOMPARE(paste_enabled(), 0);
    // A text format may be on offer here, but the text is empty and this program's own, so it can
    // be looked at without a transfer from elsewhere.
    QGuiApplication::clipboard()->setText(QString());
    QCOMPARE(paste_enabled(), 0);
    QGuiApplication::clipboard()->setText("5");
    QCOMPARE(paste_enabled(), 1);
    // The pointer stays valid as long as the clipboard holds this data, so nothing else may be
    // copied before the last check of the counter.
    auto* offered = new FetchCountingMime;
    offered->setText("34");
    QGuiApplication::clipboard()->setMimeData(offered);
    QCOMPARE(paste_enabled(), 1);
    QCOMPARE(offered->fetched, 0);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);  // a paste takes it
    QCOMPARE(field->text(), QString("34"));
    // Shows that the counter does count: without this, the 0 above would also pass if the text
    // were fetched by a way the counter does not see.
    QVERIFY(offered->fetched > 0);
  }

  void longTexts_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("head");  // the text's first characters afterwards
    QTest::addColumn<QString>("tail");  // and its last
    QTest::addColumn<int>("length_after");
    QTest::addColumn<int>("cursor");    // -1: the text's end
    QTest::addColumn<int>("selected");  // characters selected
    const int m = 1000000;
    // The text is 999999 sevens and a final "x", so the tail "777x" shows that the very end
    // arrived and was not cut.
    QTest::newRow("pasted, caret at the end") << m << Keys{} << "7777"
                                              << "777x" << m << -1 << 0;
    QTest::newRow("a key typed at the end") << m << Typed("5") << "7777"
                                            << "77x5" << m + 1 << -1 << 0;
    QTest::newRow("Home, then a key") << m << (Keys{{Qt::Key_Home}} + Typed("1")) << "1777"
                                      << "777x" << m + 1 << 1 << 0;
    // The deleted character is the "x", which is why the tail is all sevens here and the length is
    // one less.
    QTest::newRow("Backspace at the end") << m << Keys{{Qt::Key_Backspace}} << "7777"
                                          << "7777" << m - 1 << -1 << 0;
    QTest::newRow("select all") << m << Keys{{Qt::Key_A, Qt::ControlModifier}} << "7777"
                                << "777x" << m << -1 << m;
    // The first key replaces the million characters and the second follows it, so head and tail
    // are the same two characters and the caret is at 2.
    QTest::newRow("select all, typed over")
        << m << (Keys{{Qt::Key_A, Qt::ControlModifier}} + Typed("12")) << "12"
        << "12" << 2 << 2 << 0;
    // The undo has to bring back the selection as well as the text: a million characters selected,
    // with the caret at the end.
    QTest::newRow("select all, typed over, undone")
        << m
        << (Keys{{Qt::Key_A, Qt::ControlModifier}} + Typed("12") +
            Keys{{Qt::Key_Z, Qt::ControlModifier}})
        << "7777"
        << "777x" << m << -1 << m;
    // The caret is at 0 with everything selected, unlike after select all, where it is at the end.
    // The two rows together fix the direction of the selection.
    QTest::newRow("Shift+Home from the end")
        << m << Keys{{Qt::Key_Home, Qt::ShiftModifier}} << "7777"
        << "777x" << m << 0 << m;
    QTest::newRow("Home, Shift+Right three times") << m
                                                   << Keys{{Qt::Key_Home},
                                                           {Qt::Key_Right, Qt::ShiftModifier},
                                                           {Qt::Key_Right, Qt::ShiftModifier},
                                                           {Qt::Key_Right, Qt::ShiftModifier}}
                                                   << "7777"
                                                   << "777x" << m << 3 << 3;
    QTest::newRow("ten million, End after Home")
        << 10 * m << Keys{{Qt::Key_Home}, {Qt::Key_End}} << "7777"
        << "777x" << 10 * m << -1 << 0;
  }
  void longTexts() {
    QFETCH(int, length);
    QFETCH(Keys, keys);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    QFETCH(int, length_after);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    auto* field = new Entry;
    Host host(field, 49);
    // The text comes in by a paste and not by setText, so the path a user's long text takes is
    // what is tested.
    QGuiApplication::clipboard()->setText(QString(length - 1, QChar('7')) + "x");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    Press(field, keys);
    QCOMPARE(field->text().size(), length_after);
    QCOMPARE(field->text().left(head.size()), head);
    QCOMPARE(field->text().right(tail.size()), tail);
    // The table's -1 stands for the end of the text after the keys, not of the text pasted: for
    // the key typed at the end that is 1000001.
    QCOMPARE(field->cursorPosition(), cursor < 0 ? length_after : cursor);
    QCOMPARE(field->selectedText().size(), selected);
    // A screen reader gets the whole text, caret and selection.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    // The value is compared with the whole text, not with the stretch laid out, so the limit on
    // the layout must not show through to a screen reader.
    QCOMPARE(iface->text(QAccessible::Value), field->text());
    QCOMPARE(iface->textInterface()->characterCount(), length_after);
    QCOMPARE(iface->textInterface()->cursorPosition(), field->cursorPosition());
    // A selection counts as one range whatever its length, and as none when nothing is selected.
    QCOMPARE(iface->textInterface()->selectionCount(), selected > 0 ? 1 : 0);
    // Only a stretch around the caret is laid out, and the caret is inside it and on the line.
    field->repaint();
    // This bound keeps painting independent of the text's length. The two checks after it allow
    // the caret at either end of the stretch, both ends included, since a caret may stand behind
    // the last character.
    QVERIFY(field->layoutLength() <= Entry::kStretch);
    QVERIFY(field->layoutStart() <= field->cursorPosition());
    QVERIFY(field->cursorPosition() <= field->layoutStart() + field->layoutLength());
    // The rectangle's centre is used because the rectangle itself is wider than the drawn caret
    // and may reach over the field's edge while the caret is visible.
    const QRect caret = field->cursorRect();
    QVERIFY2(caret.center().x() >= 0 && caret.center().x() < field->width(),
             qPrintable(QString("caret at x %1").arg(caret.center().x())));
  }

  // What a screen reader reads by characters, words, sentences and lines: the line edit's
  // answers, at every offset, the caret (-2), the end (-1) and past the end. The toolkit's own
  // word and sentence query at the end of the text, and its word query at the start of a text
  // that begins with a blank or punctuation, never return: the line edit is not asked there.
  void accessibleTextLikeLineEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words and blanks") << QString("12 abc  def");
    QTest::newRow("Cyrillic and punctuation") << QString::fromUtf8("Сила тока, А: 1.5e-3");
    QTest::newRow("sentences") << QString("One two. Three? Four 1.5 five!  Six");
    QTest::newRow("marks and a surrogate pair")
        << QString::fromUtf8("e\u0301t\u00e9 \U0001F600 ok");
    QTest::newRow("blanks and punctuation at the ends") << QString(" ab, cd. ");
    QTest::newRow("a mark first, a symbol last") << QString::fromUtf8("\u0301ab 12 \U0001F600");
    QTest::newRow("empty") << QString();
  }
  void accessibleTextLikeLineEdit() {
    QFETCH(QString, text);
    QLineEdit stock;
    stock.setText(text);
    // The caret is put in the middle, so that the offset -2, which means the caret, asks about
    // another place than 0 or the end.
    stock.setCursorPosition(int(text.size()) / 2);
    Entry ours;
    ours.setText(text);
    ours.setCursorPosition(int(text.size()) / 2);
    // QAccessible keeps and owns these interfaces; the test must not delete them, and they are of
    // use only while the widgets exist.
    QAccessibleTextInterface* expected =
        QAccessible::queryAccessibleInterface(&stock)->textInterface();
    QAccessibleTextInterface* actual =
        QAccessible::queryAccessibleInterface(&ours)->textInterface();
    const int length = int(text.size());
    for (const QAccessible::TextBoundaryType type :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
          QAccessible::LineBoundary}) {
      for (int offset = -2; offset <= length + 1; ++offset) {
        // Turns the special offsets into the place they stand for: with 12 characters, -2 becomes
        // 6 and -1 becomes 12. Only the check for endless queries uses it; the fields themselves
        // get the offset as it is.
        const int at = offset == -2 ? length / 2 : offset == -1 ? length : offset;
        // True where the toolkit's textAtOffset would not return, so that the line edit is not
        // asked. The test for a length above 0 also guards text.at(0), which must not be read in
        // an empty text. Queries before and after an offset are made in all cases.
        const bool spins =
            !EntryModel::LineEditNewer(EntryModel::ToolkitRule::AnswersAtTheEnds) &&
            type != QAccessible::CharBoundary && type != QAccessible::LineBoundary && length > 0 &&
            (at == length ||
             (type == QAccessible::WordBoundary && at == 0 && !text.at(0).isLetterOrNumber()));
        for (const int kind : {-1, 0, 1}) {
          if (kind == 0 && spins) continue;
          // Neither field is likely to answer 7 for both ends by chance in an untouched result, so
          // a query that fails to set its outputs in only one of the two shows up as a difference.
          int s0 = 7, e0 = 7, s1 = 7, e1 = 7;
          const auto ask = [&](QAccessibleTextInterface* t, int* s, int* e) {
            return kind < 0    ? t->textBeforeOffset(offset, type, s, e)
                   : kind == 0 ? t->textAtOffset(offset, type, s, e)
                               : t->textAfterOffset(offset, type, s, e);
          };
          // The failure message below carries the type, the offset and both answers, as one row of
          // the table makes a great many queries.
          const QString want = ask(expected, &s0, &e0), got = ask(actual, &s1, &e1);
          QVERIFY2(got == want && s1 == s0 && e1 == e0,
                   qPrintable(QString("type %1 offset %2 %3: '%4' %5-%6, the line edit '%7' %8-%9")
                                  .arg(int(type))
                                  .arg(offset)
                                  .arg(kind < 0    ? "before"
                                       : kind == 0 ? "at"
                                                   : "after")
                                  .arg(got)
                                  .arg(s1)
                                  .arg(e1)
                                  .arg(want)
                                  .arg(s0)
                                  .arg(e0)));
        }
      }
    }
    // The selection, none and some, as the line edit gives it; there is no second one.
    for (const int selected : {0, 2}) {
      stock.setSelection(1, selected);
      ours.setSelection(1, selected);
      // The round with 0 leaves both without a selection, so the answers for no selection are
      // compared before those for two characters.
      if (selected == 0) stock.deselect(), ours.deselect();
      QCOMPARE(actual->selectionCount(), expected->selectionCount());
      // Index 1 asks for a selection that does not exist; what is left in the outputs then must be
      // the same for both.
      for (const int index : {0, 1}) {
        int s0 = 7, e0 = 7, s1 = 7, e1 = 7;
        expected->selection(index, &s0, &e0);
        actual->selection(index, &s1, &e1);
        QCOMPARE(s1, s0);
        QCOMPARE(e1, e0);
      }
      QCOMPARE(actual->cursorPosition(), expected->cursorPosition());
    }
    // At the end the entry answers at once where the toolkit before 6.11 never does: the last
    // word and sentence.
    if (length > 0 && !EntryModel::LineEditNewer(EntryModel::ToolkitRule::AnswersAtTheEnds)) {
      // The line edit cannot be asked here, so the expected end is written out: the last word and
      // the last sentence must reach to the text's end, whether that is given as the length or as
      // -1.
      int start = -1, end = -1;
      QVERIFY(!actual->textAtOffset(length, QAccessible::WordBoundary, &start, &end).isEmpty());
      QCOMPARE(end, length);
      QVERIFY(!actual->textAtOffset(-1, QAccessible::SentenceBoundary, &start, &end).isEmpty());
      QCOMPARE(end, length);
    }
  }

  // Where the line edit's answers changed between releases, the entry gives those of the
  // release it runs with: each release's answers, as its line edit gave them (where 6.4's and
  // 6.8's never come, the entry's own), tried on any release.
  void accessibleTextByRelease_data() {
    // The rows hold the answers of two releases for the same questions, so that both sets of rules
    // are tried whichever Qt is in use. Most come in pairs: where there is nothing before the
    // first word, 6.8 gives the range -1 to 0 and 6.11 gives -1 to -1.
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("kind");  // before -1, at 0
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const int v68 = QT_VERSION_CHECK(6, 8, 0), v611 = QT_VERSION_CHECK(6, 11, 0);
    const int word = QAccessible::WordBoundary, sentence = QAccessible::SentenceBoundary;
    const int character = QAccessible::CharBoundary;
    // The values must follow the order of the columns above. The texts are taken as UTF-8, since
    // some hold characters beyond ASCII.
    const auto row = [](const char* name, int release, const char* text, int type, int offset,
                        int kind, const char* answer, int start, int end) {
      QTest::newRow(name) << release << QString::fromUtf8(text) << type << offset << kind
                          << QString::fromUtf8(answer) << start << end;
    };
    row("6.8: no word before the first", v68, "ab", word, 1, -1, "", -1, 0);
    row("6.11: no word before the first", v611, "ab", word, 1, -1, "", -1, -1);
    row("6.8: no character before the first", v68, "e\u0301t", character, 1, -1, "", -1, 0);
    row("6.11: no character before the first", v611, "e\u0301t", character, 1, -1, "", -1, -1);
    row("6.8: no sentence before the first", v68, "One. Two", sentence, 2, -1, "", -1, 0);
    row("6.11: no sentence before the first", v611, "One. Two", sentence, 2, -1, "", -1, -1);
    // Offset 5 is the length of "ab cd": the older rule answers with the word that ends there,
    // from 3 to 5, the newer one with nothing.
    row("6.8: the word at the end", v68, "ab cd", word, 5, 0, "cd", 3, 5);
    row("6.11: the word at the end", v611, "ab cd", word, 5, 0, "", -1, -1);
    row("6.8: the blanks at the end", v68, "ab cd ", word, 6, 0, " ", 5, 6);
    row("6.11: the blanks at the end", v611, "ab cd ", word, 6, 0, " ", 5, 6);
    // Blanks or punctuation at the end are still answered by the newer rule, unlike a word: in
    // "One two. " the offset 9 gives ". " from 7 to 9.
    row("6.11: the punctuation at the end", v611, "One two. ", word, 9, 0, ". ", 7, 9);
    row("6.8: the sentence at the end", v68, "One two. Three", sentence, 14, 0, "Three", 9, 14);
    row("6.11: the sentence at the end", v611, "One two. Three", sentence, 14, 0, "", -1, -1);
    row("6.11: the sentence at the end after a terminator", v611, "One two. ", sentence, 9, 0, "",
        -1, -1);
    row("6.8: the blank at the start", v68, " ab", word, 0, 0, " ", 0, 1);
    row("6.11: the blank at the start", v611, " ab", word, 0, 0, "", -1, -1);
    // Only the offset 0 itself is without an answer for leading punctuation: one character further
    // in, the same run is returned whole, from 0 to 3.
    row("6.11: the punctuation at the start, further in", v611, ".. ab", word, 1, 0, ".. ", 0, 3);
    row("6.11: the sentence at the start", v611, " ab", sentence, 0, 0, " ab", 0, 3);
  }
  void accessibleTextByRelease() {
    QFETCH(int, release);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(int, start);
    QFETCH(int, end);
    // The release is a static setting that all entries share, so it holds beyond this test until
    // it is set again.
    EntryModel::SetToolkitVersionForTest(release);
    Entry field;
    field.setText(text);
    QAccessibleTextInterface* accessible =
        QAccessible::queryAccessibleInterface(&field)->textInterface();
    int s = 7, e = 7;
    // The boundary type goes through the table as an int and becomes the enumeration again here.
    const auto boundary = QAccessible::TextBoundaryType(type);
    const QString got = kind < 0 ? accessible->textBeforeOffset(offset, boundary, &s, &e)
                                 : accessible->textAtOffset(offset, boundary, &s, &e);
    // Set back before the comparisons and not after them: a failing QCOMPARE leaves the function
    // at once, and later tests would then run under the wrong release.
    EntryModel::SetToolkitVersionForTest(0);
    QCOMPARE(got, answer);
    QCOMPARE(s, start);
    QCOMPARE(e, end);
  }

  // The same queries on ten million characters answer within 20 ms each, counted in the
  // thread's processor time so that other processes on the machine do not count (a word
  // query returns a word of five million characters here). AddressSanitizer's build is
  // allowed thirty times that: its large allocations poison and quarantine their memory.
  void accessibleTextOfALongText() {
    constexpr int kSlowdown = kAddressSanitizerSlowdown;
    // Processor time of this thread in milliseconds, made from seconds and nanoseconds: 2 s and
    // 500000 ns give 2000.5.
    const auto thread_ms = [] {
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    Entry field;
    // The parts add up to exactly this length: 5000000 sevens, the two characters ". ", 4999997
    // sevens and the "x". The point is thus at length / 2.
    const int length = 10000000;
    field.setText(QString(length / 2, QChar('7')) + ". " + QString(length / 2 - 3, QChar('7')) +
                  "x");
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&field)->textInterface();
    for (const QAccessible::TextBoundaryType type :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
      // The places are the start, the middle of the first long word, the point between the words,
      // the last character and the end. A query that walks from the offset to a boundary has
      // millions of characters to cross at some of them.
      for (const int offset : {0, length / 4, length / 2, length - 1, length}) {
        int start = 0, end = 0;
        const double begin = thread_ms();
        // One measurement covers the three queries, hence the factor 3 in the limit: 60 ms in an
        // ordinary build.
        text->textAtOffset(offset, type, &start, &end);
        text->textAfterOffset(offset, type, &start, &end);
        text->textBeforeOffset(offset, type, &start, &end);
        const double ms = thread_ms() - begin;
        QVERIFY2(ms < 3 * 20 * kSlowdown,
                 qPrintable(QString("type %1 at %2: %3 ms").arg(int(type)).arg(offset).arg(ms)));
      }
    }
  }

  // A NUL in the text ends AT-SPI's strings: a screen reader gets the blank the entry shows in its
  // place, and the whole text after it, offsets and all; the entry keeps the NUL.
  void screenReadersGetNoNul() {
    Entry field;
    // Both strings have 7 characters: each NUL, at 2 and at 6, becomes one blank. Replacing one
    // for one is what keeps a screen reader's offsets equal to the entry's.
    const QString text = QString("12") + QChar(0) + QString(" 34") + QChar(0);
    const QString read = QString("12  34 ");
    field.setText(text);
    field.setCursorPosition(1);
    // The text itself must still hold the NULs; only what the accessible interface hands out is
    // changed.
    QCOMPARE(field.text(), text);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&field);
    QAccessibleTextInterface* t = iface->textInterface();
    QCOMPARE(iface->text(QAccessible::Value), read);
    QCOMPARE(t->text(0, t->characterCount()), read);
    QCOMPARE(t->characterCount(), int(read.size()));
    int start = -1, end = -1;
    QCOMPARE(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end), read);
    // This query and the two after it reach the NUL at 2 from three sides: at it, after 1 and
    // before 3. Each way of reading has to make the replacement.
    QCOMPARE(t->textAtOffset(2, QAccessible::CharBoundary, &start, &end), QString(" "));
    QCOMPARE(start, 2);
    QCOMPARE(t->textAfterOffset(1, QAccessible::CharBoundary, &start, &end), QString(" "));
    QCOMPARE(t->textBeforeOffset(3, QAccessible::CharBoundary, &start, &end), QString(" "));
  }

  // A screen reader's ranges with any ints: each end is taken into the text before the range is
  // made, so that nothing overflows (the sanitizers' build aborts on an overflow); in the text the
  // answers are the line edit's: an end before the start selects backwards, deletes nothing.
  void accessibleRangesOfAnyInts_data() {
    // All rows start from "0123456789", so the greatest int is taken to 10 and the least to 0. The
    // start and the end are taken in separately and keep their order, which is how a range can
    // still run backwards.
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");  // afterwards
    QTest::addColumn<QString>("selected");
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    QTest::newRow("select all ints") << "select" << kMin << kMax << "0123456789"
                                     << "0123456789";
    QTest::newRow("add all ints") << "add" << kMin << kMax << "0123456789"
                                  << "0123456789";
    // The end becomes 0, so the selection runs back from 5 to 0 and holds "01234".
    QTest::newRow("select backwards past the start") << "select" << 5 << kMin << "0123456789"
                                                     << "01234";
    QTest::newRow("select within") << "select" << 2 << 4 << "0123456789"
                                   << "23";
    QTest::newRow("delete all ints") << "delete" << kMin << kMax << ""
                                     << "";
    QTest::newRow("delete from 5 to the least int") << "delete" << 5 << kMin << "0123456789"
                                                    << "";
    QTest::newRow("delete from 5 to -1") << "delete" << 5 << -1 << "0123456789"
                                         << "";
    // The start becomes 10 while the end stays 8: a backward range, so nothing is deleted.
    QTest::newRow("delete from the greatest int") << "delete" << kMax << 8 << "0123456789"
                                                  << "";
    QTest::newRow("delete from 8 to the greatest int") << "delete" << 8 << kMax << "01234567"
                                                       << "";
    QTest::newRow("delete within") << "delete" << 2 << 4 << "01456789"
                                   << "";
    QTest::newRow("replace all ints") << "replace" << kMin << kMax << "x"
                                      << "";
    QTest::newRow("replace within") << "replace" << 2 << 4 << "01x456789"
                                    << "";
    // Nothing is removed for a backward range, but the new text still goes in at the start given,
    // 5.
    QTest::newRow("replace backwards") << "replace" << 5 << 2 << "01234x56789"
                                       << "";
    // An insertion has only one place, so the test passes the start alone; the end in this row is
    // not used.
    QTest::newRow("insert at the least int") << "insert" << kMin << kMin << "x0123456789"
                                             << "";
  }
  void accessibleRangesOfAnyInts() {
    QFETCH(QString, call);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    Entry field;
    field.setText("0123456789");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&field);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    // The name in the table picks exactly one of the five calls. The index 0 names the only
    // selection an entry has.
    if (call == "select") iface->textInterface()->setSelection(0, start, end);
    if (call == "add") iface->textInterface()->addSelection(start, end);
    if (call == "delete") editable->deleteText(start, end);
    if (call == "replace") editable->replaceText(start, end, "x");
    if (call == "insert") editable->insertText(start, "x");
    QCOMPARE(field.text(), text);
    QCOMPARE(field.selectedText(), selected);
    // Where the line edit neither overflows nor refuses the start, it does the same (but for a
    // backward replacement, where it inserts a copy of the text in between as well).
    if (start >= 0 && start <= 10 && end >= -1 && end <= 10 &&
        (call != "replace" || end >= start)) {
      // A second check against the line edit itself, for ranges it can take. The row from 5 to -1
      // comes here, for example, while the one from 5 to the least int is checked against the
      // table alone.
      QLineEdit stock("0123456789");
      QAccessibleInterface* line = QAccessible::queryAccessibleInterface(&stock);
      if (call == "select") line->textInterface()->setSelection(0, start, end);
      if (call == "add") line->textInterface()->addSelection(start, end);
      if (call == "delete") line->editableTextInterface()->deleteText(start, end);
      if (call == "replace") line->editableTextInterface()->replaceText(start, end, "x");
      if (call == "insert") line->editableTextInterface()->insertText(start, "x");
      QCOMPARE(field.text(), stock.text());
      QCOMPARE(field.selectedText(), stock.selectedText());
    }
  }

  // One character of a million marks, or of a million joiners: each key beside it and in it, and
  // the paint after it, as quick as in an ordinary long text (each took seconds: the layout and
  // the caret's steps took the whole character at once), and the keys still edit.
  void keysBesideAHugeCharacter_data() {
    // The limits on the layout count characters of the string, while a caret steps over whole
    // characters as displayed. These texts set the two against each other: a million code units
    // that belong to a single visible character.
    QTest::addColumn<QString>("text");
    const int m = 1000000;
    QTest::newRow("combining marks") << "12a" + QString(m, QChar(0x0301)) + "b";
    QTest::newRow("zero-width joiners") << "12a" + QString(m, QChar(0x200D)) + "b";
    // The base is a surrogate pair, so cutting the long character into pieces must not part the
    // pair. Nothing follows the marks here, so the first Backspace takes one of them and not a
    // "b".
    QTest::newRow("marks on a surrogate pair")
        << QString::fromUtf8("12𝐀") + QString(m, QChar(0x0308));
  }
  void keysBesideAHugeCharacter() {
    constexpr int kSlowdown = kAddressSanitizerSlowdown;
    QFETCH(QString, text);
    const auto thread_ms = [] {
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    auto* field = new Entry;
    Host host(field, 49);
    field->setText(text);
    // The first layout is made outside the measurements, which are meant for the keys.
    field->repaint();
    // The keys edit at the end first: the last code point goes and "x" is typed. Two steps left
    // lead past the "x" into the long character, where Delete takes a piece and Shift+Right
    // selects. Then the caret walks in from the start as well, and End makes the final place
    // known.
    const Keys keys{{Qt::Key_End},
                    {Qt::Key_Backspace},
                    {Qt::Key_X},
                    {Qt::Key_Left},
                    {Qt::Key_Left},
                    {Qt::Key_Delete},
                    {Qt::Key_Right, Qt::ShiftModifier},
                    {Qt::Key_Home},
                    {Qt::Key_Right},
                    {Qt::Key_Right},
                    {Qt::Key_Right},
                    {Qt::Key_Right},
                    {Qt::Key_End}};
    for (const Key& key : keys) {
      const double begin = thread_ms();
      Press(field, {key});
      field->repaint();
      const double ms = thread_ms() - begin;
      // The limit covers one key and the paint it causes, 100 ms of this thread's processor time,
      // multiplied for AddressSanitizer's build.
      QVERIFY2(ms < 100 * kSlowdown,
               qPrintable(QString("key %1: %2 ms").arg(int(key.key)).arg(ms)));
      QVERIFY(field->layoutLength() <= Entry::kStretch);
      const int x = field->cursorRect().center().x();
      QVERIFY2(x >= 0 && x < field->width(),
               qPrintable(QString("key %1: caret at x %2").arg(int(key.key)).arg(x)));
    }
    // BackSpace took the last code point, "x" went in at the end, Delete took a piece of the long
    // character before it; the text's start is as it was.
    QCOMPARE(field->text().left(2), QString("12"));
    QCOMPARE(field->text().right(1), QString("x"));
    // Backspace and the typed "x" cancel out if one code unit was removed, so a text shorter than
    // at the start shows that Delete did its part.
    QVERIFY(field->text().size() < text.size());
    // The other bound: the deletions together may take no more than two pieces of the greatest
    // length the model treats as one character, so the marks are not removed as a whole.
    QVERIFY(field->text().size() >= text.size() - 2 * EntryModel::kLongestCharacter);
    QCOMPARE(field->cursorPosition(), int(field->text().size()));
  }

  void longTextCaretFollowsTheKeys() {
    // Through the stretch's edges and back: the caret's place on the screen moves as it does
    // in a short text, one character at a time, never off the line.
    auto* field = new Entry;
    Host host(field, 49);
    // The same digit throughout means equal steps, so the caret's x can only grow or stay at the
    // right edge as it moves on. That is what makes the comparison with the previous step valid.
    field->setText(QString(100000, QChar('7')));
    QTest::keyClick(field, Qt::Key_Home);
    int previous_x = field->cursorRect().center().x();
    // Three times the stretch is more than one layout can hold, so the layout has to move along on
    // the way. The jump must not show: x may not fall back at any step.
    for (int i = 0; i < 3 * Entry::kStretch; ++i) {
      QTest::keyClick(field, Qt::Key_Right);
      const int x = field->cursorRect().center().x();
      QVERIFY2(x >= 0 && x < field->width(),
               qPrintable(QString("step %1: caret at x %2").arg(i).arg(x)));
      QVERIFY2(
          x >= previous_x,
          qPrintable(
              QString("step %1: caret went back from x %2 to %3").arg(i).arg(previous_x).arg(x)));
      previous_x = x;
    }
    // One character per key: no step was lost or doubled where the layout moved.
    QCOMPARE(field->cursorPosition(), 3 * Entry::kStretch);
    // Proves that the walk did leave the first stretch; otherwise the loop would not have tested
    // what it is for.
    QVERIFY(field->layoutStart() > 0);
  }

  // The model's length limit set low: text beyond it is cut off as the line edit cuts it at its
  // maxLength.
  void modelLengthLimitLikeLineEdit_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("paste that fits") << QString("1234") << 4 << QString("56");
    // There is room for 6 of the 10 letters, and they go in at the caret: "12abcdef34". The end of
    // the pasted text is cut, not the text already there.
    QTest::newRow("paste cut to the room left") << QString("1234") << 2 << QString("abcdefghij");
    QTest::newRow("paste into a full text") << QString("1234567890") << 3 << QString("x");
    // The -1 means select all. The selection goes first and makes room for 10 of the 12 letters,
    // so "abcdefghij" is left.
    QTest::newRow("paste over a selection")
        << QString("1234567890") << -1 << QString("abcdefghijkl");
  }
  void modelLengthLimitLikeLineEdit() {
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    constexpr int kLimit = 10;
    QLineEdit stock;
    stock.setMaxLength(kLimit);
    // A limit of 10 for both, so that it is reached with short texts.
    EntryModel model(kLimit);
    model.SetDelegate(&ToolkitEntryDelegate());  // as the entry gives it
    stock.setText(initial);
    model.SetText(initial);
    if (cursor < 0) {
      stock.selectAll();
      model.SelectAll();
    } else {
      stock.setCursorPosition(cursor);
      model.MoveCursor(cursor, false);
    }
    stock.insert(pasted);
    // The line edit's insert is the counterpart of the model's Paste: both replace the selection
    // and cut what does not fit.
    model.Paste(pasted);
    QCOMPARE(model.text(), stock.text());
    QCOMPARE(model.cursor(), stock.cursorPosition());
    // A key typed into the full text is refused.
    QTest::keyClick(&stock, Qt::Key_Z);
    // The model gets the character as the event's text, since no widget is there to supply it. In
    // the row whose paste fits, the text has only 6 characters, so both accept the key there; the
    // other rows end with a full text.
    ModelKey(model, Qt::Key_Z, Qt::NoModifier, "z");
    QCOMPARE(model.text(), stock.text());
  }

  // A word of any length is one word for the model's word keys and the double click, as in the
  // line edit.
  void modelLongWordsLikeLineEdit_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("ten thousand") << 10000;
    QTest::newRow("a hundred thousand") << 100000;
  }
  void modelLongWordsLikeLineEdit() {
    QFETCH(int, length);
    const QString text = "ab " + QString(length, QChar('w')) + " cd";
    QLineEdit stock;
    // The line edit's default limit of 32767 characters would cut the longer text, so it is raised
    // well beyond it.
    stock.setMaxLength(1 << 30);
    EntryModel model;
    model.SetDelegate(&ToolkitEntryDelegate());  // as the entry gives it
    stock.setText(text);
    model.SetText(text);
    // Sends one key to both and compares at once. A failing QCOMPARE leaves only this lambda, not
    // the test, which is why the test asks currentTestFailed before it goes on to its own checks.
    const auto both = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
      QTest::keyClick(&stock, key, modifiers);
      ModelKey(model, key, modifiers);
      QCOMPARE(model.cursor(), stock.cursorPosition());
      QCOMPARE(model.SelectedText().size(), stock.selectedText().size());
      QCOMPARE(model.text(), stock.text());
    };
    // From the end the first step goes to the start of "cd" and the second to 3, across the whole
    // long word in one go.
    both(Qt::Key_Left, Qt::ControlModifier);
    both(Qt::Key_Left, Qt::ControlModifier);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.cursor(), 3);
    // Ctrl+Right goes to the start of the next word, not to the end of this one, hence one more
    // than the word's length for the blank.
    both(Qt::Key_Right, Qt::ControlModifier);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.cursor(), 3 + length + 1);
    // This selects back to 3; End then drops the selection and goes to the text's end, and
    // Ctrl+Left returns to the start of "cd". From there Ctrl+Backspace removes the long word with
    // the blank after it, which leaves "ab cd".
    both(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    both(Qt::Key_End, Qt::NoModifier);
    both(Qt::Key_Left, Qt::ControlModifier);
    both(Qt::Key_Backspace, Qt::ControlModifier);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.text(), QString("ab cd"));
  }
};

// The moc output is included after this because classes with Q_OBJECT are defined in this source
// itself and not in a header; their definitions must be known before it.
VUZ_UI_TEST_MAIN(EntryTest)
#include "test_entry.moc"
