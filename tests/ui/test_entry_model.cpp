// The entry's editing model on its own, with no application object: its limits (the length, the
// undo history's memory), what each key does with a keyboard's bindings given by a fake platform,
// the clipboard and the input method reached through the same fake, word boundaries in words of
// any length, and the text's direction kept through edits at the cost of what they touch. (Where
// the model is compared with the toolkit's line edit, which needs an application, it is in the
// entry's widget tests.)
#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QKeySequence>

#include <ctime>
#include <ostream>
#include <random>
#include <vector>

#include "EntryModel.h"
#include "../AddressSanitizer.h"
#include "DirectionSamples.h"

// A text as GoogleTest prints it in a failure.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace direction_samples;

using StandardKey = QKeySequence::StandardKey;

// A listener that counts every call it gets.
EntryModel::Listener Counting(int& told) {
  return {.text_changed = [&told](int, const QString&, const QString&) { ++told; },
          .cursor_changed = [&told](int, int) { ++told; },
          .selection_set = [&told] { ++told; },
          .caret_set = [&told] { ++told; }};
}

// A platform of the test's own: its key bindings a table (by default those of the X11 scheme the
// desktops use, for the keys the model knows), its clipboards two strings.
class FakePlatform final : public EntryModel::Delegate {
 public:
  struct Binding {
    StandardKey key;
    QKeyCombination combination;
  };
  static std::vector<Binding> X11Bindings() {
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    return {
        {QKeySequence::Undo, ctrl | Qt::Key_Z},
        {QKeySequence::Redo, ctrl | shift | Qt::Key_Z},
        {QKeySequence::SelectAll, ctrl | Qt::Key_A},
        {QKeySequence::Copy, ctrl | Qt::Key_C},
        {QKeySequence::Copy, ctrl | Qt::Key_Insert},
        {QKeySequence::Paste, ctrl | Qt::Key_V},
        {QKeySequence::Paste, shift | Qt::Key_Insert},
        {QKeySequence::Paste, ctrl | shift | Qt::Key_Insert},
        {QKeySequence::Cut, ctrl | Qt::Key_X},
        {QKeySequence::Cut, shift | Qt::Key_Delete},
        {QKeySequence::DeleteEndOfLine, ctrl | Qt::Key_K},
        {QKeySequence::DeleteCompleteLine, ctrl | Qt::Key_U},
        {QKeySequence::MoveToStartOfLine, QKeyCombination(Qt::Key_Home)},
        {QKeySequence::MoveToEndOfLine, QKeyCombination(Qt::Key_End)},
        {QKeySequence::MoveToStartOfDocument, ctrl | Qt::Key_Home},
        {QKeySequence::MoveToEndOfDocument, ctrl | Qt::Key_End},
        {QKeySequence::SelectStartOfLine, shift | Qt::Key_Home},
        {QKeySequence::SelectEndOfLine, shift | Qt::Key_End},
        {QKeySequence::SelectStartOfDocument, ctrl | shift | Qt::Key_Home},
        {QKeySequence::SelectEndOfDocument, ctrl | shift | Qt::Key_End},
        {QKeySequence::MoveToNextChar, QKeyCombination(Qt::Key_Right)},
        {QKeySequence::MoveToPreviousChar, QKeyCombination(Qt::Key_Left)},
        {QKeySequence::SelectNextChar, shift | Qt::Key_Right},
        {QKeySequence::SelectPreviousChar, shift | Qt::Key_Left},
        {QKeySequence::MoveToNextWord, ctrl | Qt::Key_Right},
        {QKeySequence::MoveToPreviousWord, ctrl | Qt::Key_Left},
        {QKeySequence::SelectNextWord, ctrl | shift | Qt::Key_Right},
        {QKeySequence::SelectPreviousWord, ctrl | shift | Qt::Key_Left},
        {QKeySequence::Delete, QKeyCombination(Qt::Key_Delete)},
        {QKeySequence::DeleteEndOfWord, ctrl | Qt::Key_Delete},
        {QKeySequence::DeleteStartOfWord, ctrl | Qt::Key_Backspace},
    };
  }

  std::vector<Binding> bindings = X11Bindings();
  QString clipboard = "clip";
  QString selection = "primary";
  bool supports_selection = true;
  Qt::LayoutDirection input_direction = Qt::LeftToRight;
  std::vector<QString> copied;  // every text the clipboard was given

  void SetClipboardText(const QString& text) override {
    copied.push_back(text);
    clipboard = text;
  }
  QString ClipboardText(QClipboard::Mode mode) override {
    return mode == QClipboard::Selection ? selection : clipboard;
  }
  bool SupportsSelection() const override { return supports_selection; }
  Qt::LayoutDirection InputDirection() const override { return input_direction; }
  bool Matches(const QKeyEvent& event, StandardKey key) const override {
    for (const Binding& binding : bindings)
      if (binding.key == key && binding.combination == event.keyCombination()) return true;
    return false;
  }
  bool HasBindings(StandardKey key) const override {
    for (const Binding& binding : bindings)
      if (binding.key == key) return true;
    return false;
  }
  // Takes the bindings of `key` away (a platform without them).
  void Unbind(StandardKey key) {
    std::erase_if(bindings, [key](const Binding& binding) { return binding.key == key; });
  }
};

// The keyboard the keys come from: one of the test's own, kept to the end. (A key event made
// without one takes the toolkit's primary keyboard, which without an application is made then
// and lost at the exit; one destroyed at the exit is told of by later toolkits.)
const QInputDevice* Keyboard() {
  static const QInputDevice* const keyboard =
      new QInputDevice("keyboard", 1, QInputDevice::DeviceType::Keyboard);
  return keyboard;
}

bool Key(EntryModel& model, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, 0, 0, 0, text, false, 1, Keyboard());
  return model.Key(&event);
}

// A model with the fake platform.
struct Fixture {
  FakePlatform platform;
  EntryModel model;
  explicit Fixture(qsizetype max_length = EntryModel::kMaxLength,
                   qsizetype undo_budget = EntryModel::kUndoBudget)
      : model(max_length, undo_budget) {
    model.SetDelegate(&platform);
  }
};

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

// The toolkit is not asked: the cases that reached the running application (and crashed
// without one) ask the platform the model is given.
TEST(EntryModelAlone, EmptyTextTakesTheInputMethodsDirection) {
  for (const Qt::LayoutDirection input : {Qt::LeftToRight, Qt::RightToLeft}) {
    Fixture f;
    f.platform.input_direction = input;
    f.model.SetText("12");
    EXPECT_EQ(f.model.direction(), Qt::LeftToRight);
    f.model.SetText(QString());
    EXPECT_EQ(f.model.direction(), input);
    f.model.SetText("1");
    EXPECT_TRUE(Key(f.model, Qt::Key_Backspace));
    EXPECT_TRUE(f.model.text().isEmpty());
    EXPECT_EQ(f.model.direction(), input);
    f.model.Undo();
    EXPECT_EQ(f.model.text(), QString("1"));
    EXPECT_EQ(f.model.direction(), Qt::LeftToRight);
  }
}

TEST(EntryModelAlone, CopyAndCutGiveTheClipboardTheSelection) {
  Fixture f;
  f.model.SetText("12345");
  EXPECT_TRUE(Key(f.model, Qt::Key_C, Qt::ControlModifier));  // nothing selected: nothing copied
  EXPECT_TRUE(f.platform.copied.empty());
  f.model.SetSelection(1, 2);
  EXPECT_TRUE(Key(f.model, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(f.platform.copied, std::vector<QString>{"23"});
  EXPECT_EQ(f.model.text(), QString("12345"));
  f.model.SetSelection(4, -3);
  EXPECT_TRUE(Key(f.model, Qt::Key_X, Qt::ControlModifier));
  EXPECT_EQ(f.platform.copied, (std::vector<QString>{"23", "234"}));
  EXPECT_EQ(f.model.text(), QString("15"));
}

// Ctrl+Shift+Insert pastes the selection where the platform has one; every other paste key,
// and that one elsewhere, the clipboard.
TEST(EntryModelAlone, PasteChoosesTheClipboard) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool supports_selection;
    const char* pasted;
  };
  const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
  const Case cases[] = {
      {Qt::Key_V, ctrl, true, "clip"},
      {Qt::Key_Insert, shift, true, "clip"},
      {Qt::Key_Insert, ctrl | shift, true, "primary"},
      {Qt::Key_Insert, ctrl | shift, false, "clip"},
      {Qt::Key_V, ctrl, false, "clip"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.platform.supports_selection = c.supports_selection;
    f.model.SetText("ab");
    f.model.MoveCursor(1, false);
    EXPECT_TRUE(Key(f.model, c.key, c.modifiers));
    EXPECT_EQ(f.model.text(), "a" + QString(c.pasted) + "b")
        << "key " << c.key << " with " << c.modifiers.toInt();
  }
}

// Without a platform the model has no clipboard and no bindings: only Backspace and typing act.
TEST(EntryModelAlone, WithoutAPlatformOnlyTypingActs) {
  EntryModel model;
  model.SetText("12");
  EXPECT_FALSE(Key(model, Qt::Key_C, Qt::ControlModifier));
  EXPECT_FALSE(Key(model, Qt::Key_V, Qt::ControlModifier));
  EXPECT_FALSE(Key(model, Qt::Key_Left));
  EXPECT_TRUE(Key(model, Qt::Key_3, Qt::NoModifier, "3"));
  EXPECT_TRUE(Key(model, Qt::Key_Backspace));
  EXPECT_TRUE(Key(model, Qt::Key_Backspace));
  EXPECT_TRUE(Key(model, Qt::Key_Backspace));
  EXPECT_TRUE(model.text().isEmpty());
  EXPECT_EQ(model.direction(), Qt::LeftToRight);
}

// A listener taken away (an empty one set) is told nothing more, and the model goes on.
TEST(EntryModelAlone, ListenerSetBackToNone) {
  int counted = 0;
  Fixture f;
  f.model.SetListener(Counting(counted));
  f.model.Insert("1");
  const int told = counted;
  EXPECT_GT(told, 0);
  f.model.SetListener({});
  f.model.Insert("2");
  f.model.SelectAll();
  f.model.RemoveSelection();
  f.model.Undo();
  EXPECT_EQ(f.model.text(), QString("12"));
  EXPECT_EQ(counted, told);
  // Calls given empty do nothing either; the others are still made.
  EntryModel::Listener some = Counting(counted);
  some.text_changed = nullptr;
  some.caret_set = nullptr;
  f.model.SetListener(std::move(some));
  f.model.Insert("3");
  f.model.Undo();
  EXPECT_EQ(f.model.text(), QString("12"));
  EXPECT_GT(counted, told);
}

// What each key does with the X11 bindings, from a text with the caret and anchor given.
TEST(EntryModelKeys, KeyTable) {
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* typed;
    int cursor, anchor;  // before, in "ab cd ef"
    bool handled;
    const char* text;  // after
    int cursor_after, anchor_after;
    const char* copied;  // nullptr: nothing
  };
  const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
  const Case cases[] = {
      {"select all", Qt::Key_A, ctrl, "", 4, 4, true, "ab cd ef", 8, 0, nullptr},
      {"copy by Ctrl+Insert", Qt::Key_Insert, ctrl, "", 0, 2, true, "ab cd ef", 0, 2, "ab"},
      {"cut by Shift+Delete", Qt::Key_Delete, shift, "", 0, 2, true, " cd ef", 0, 0, "ab"},
      {"cut to the end", Qt::Key_K, ctrl, "", 3, 3, true, "ab ", 3, 3, "cd ef"},
      {"cut to the end at the end", Qt::Key_K, ctrl, "", 8, 8, true, "ab cd ef", 8, 8, nullptr},
      {"cut the line", Qt::Key_U, ctrl, "", 3, 3, true, "", 0, 0, "ab cd ef"},
      {"Home", Qt::Key_Home, none, "", 4, 4, true, "ab cd ef", 0, 0, nullptr},
      {"End", Qt::Key_End, none, "", 4, 2, true, "ab cd ef", 8, 8, nullptr},
      {"Ctrl+Home", Qt::Key_Home, ctrl, "", 4, 4, true, "ab cd ef", 0, 0, nullptr},
      {"Ctrl+End", Qt::Key_End, ctrl, "", 4, 4, true, "ab cd ef", 8, 8, nullptr},
      {"Shift+Home", Qt::Key_Home, shift, "", 4, 5, true, "ab cd ef", 0, 5, nullptr},
      {"Shift+End", Qt::Key_End, shift, "", 4, 1, true, "ab cd ef", 8, 1, nullptr},
      {"Ctrl+Shift+Home", Qt::Key_Home, ctrl | shift, "", 4, 4, true, "ab cd ef", 0, 4, nullptr},
      {"Ctrl+Shift+End", Qt::Key_End, ctrl | shift, "", 4, 4, true, "ab cd ef", 8, 4, nullptr},
      {"Right", Qt::Key_Right, none, "", 4, 4, true, "ab cd ef", 5, 5, nullptr},
      {"Left", Qt::Key_Left, none, "", 4, 4, true, "ab cd ef", 3, 3, nullptr},
      {"Shift+Right", Qt::Key_Right, shift, "", 4, 4, true, "ab cd ef", 5, 4, nullptr},
      {"Shift+Left", Qt::Key_Left, shift, "", 4, 4, true, "ab cd ef", 3, 4, nullptr},
      {"Ctrl+Right", Qt::Key_Right, ctrl, "", 4, 4, true, "ab cd ef", 6, 6, nullptr},
      {"Ctrl+Left", Qt::Key_Left, ctrl, "", 4, 4, true, "ab cd ef", 3, 3, nullptr},
      {"Ctrl+Shift+Right", Qt::Key_Right, ctrl | shift, "", 4, 4, true, "ab cd ef", 6, 4, nullptr},
      {"Ctrl+Shift+Left", Qt::Key_Left, ctrl | shift, "", 4, 4, true, "ab cd ef", 3, 4, nullptr},
      // With a selection the arrows go to its edge under this scheme.
      {"Right over a selection", Qt::Key_Right, none, "", 4, 1, true, "ab cd ef", 4, 4, nullptr},
      {"Left over a selection", Qt::Key_Left, none, "", 4, 1, true, "ab cd ef", 1, 1, nullptr},
      {"Delete", Qt::Key_Delete, none, "", 4, 4, true, "ab c ef", 4, 4, nullptr},
      {"Delete a selection", Qt::Key_Delete, none, "", 1, 4, true, "ad ef", 1, 1, nullptr},
      {"Ctrl+Delete", Qt::Key_Delete, ctrl, "", 3, 3, true, "ab ef", 3, 3, nullptr},
      {"Ctrl+Delete a selection", Qt::Key_Delete, ctrl, "", 1, 2, true, "a cd ef", 1, 1, nullptr},
      {"Ctrl+Backspace", Qt::Key_Backspace, ctrl, "", 5, 5, true, "ab  ef", 3, 3, nullptr},
      {"Ctrl+Backspace a selection", Qt::Key_Backspace, ctrl, "", 5, 4, true, "ab c ef", 4, 4,
       nullptr},
      {"Backspace", Qt::Key_Backspace, none, "", 4, 4, true, "ab d ef", 3, 3, nullptr},
      {"Shift+Backspace", Qt::Key_Backspace, shift, "", 4, 4, true, "ab d ef", 3, 3, nullptr},
      {"Backspace a selection", Qt::Key_Backspace, none, "", 4, 6, true, "ab cef", 4, 4, nullptr},
      {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, "", 4, 4, false, "ab cd ef", 4, 4,
       nullptr},
      {"a letter", Qt::Key_X, none, "x", 4, 4, true, "ab cxd ef", 5, 5, nullptr},
      {"a letter over a selection", Qt::Key_X, none, "x", 3, 5, true, "ab x ef", 4, 4, nullptr},
      {"a tab character", Qt::Key_I, none, "\t", 4, 4, true, "ab c\td ef", 5, 5, nullptr},
      {"a tab character with Ctrl", Qt::Key_I, ctrl, "\t", 4, 4, false, "ab cd ef", 4, 4, nullptr},
      {"the Tab key", Qt::Key_Tab, none, "\t", 4, 4, false, "ab cd ef", 4, 4, nullptr},
      {"a control character", Qt::Key_Escape, none, "\x1b", 4, 4, false, "ab cd ef", 4, 4, nullptr},
      {"Ctrl with a letter", Qt::Key_Q, ctrl, "q", 4, 4, false, "ab cd ef", 4, 4, nullptr},
      {"no text", Qt::Key_F5, none, "", 4, 4, false, "ab cd ef", 4, 4, nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.model.SetText("ab cd ef");
    f.model.SetSelection(c.anchor, c.cursor - c.anchor);
    EXPECT_EQ(Key(f.model, c.key, c.modifiers, QString::fromLatin1(c.typed)), c.handled) << c.what;
    EXPECT_EQ(f.model.text(), QString(c.text)) << c.what;
    EXPECT_EQ(f.model.cursor(), c.cursor_after) << c.what;
    EXPECT_EQ(f.model.anchor(), c.anchor_after) << c.what;
    if (c.copied == nullptr) {
      EXPECT_TRUE(f.platform.copied.empty()) << c.what;
    } else {
      EXPECT_EQ(f.platform.copied, std::vector<QString>{c.copied}) << c.what;
    }
  }
}

TEST(EntryModelKeys, UndoAndRedoKeys) {
  Fixture f;
  for (const char* digit : {"1", "2"}) Key(f.model, Qt::Key_1, Qt::NoModifier, digit);
  Key(f.model, Qt::Key_Home);
  Key(f.model, Qt::Key_3, Qt::NoModifier, "3");
  EXPECT_EQ(f.model.text(), QString("312"));
  EXPECT_TRUE(Key(f.model, Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(f.model.text(), QString("12"));
  EXPECT_TRUE(Key(f.model, Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(f.model.text(), QString());
  EXPECT_TRUE(Key(f.model, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(f.model.text(), QString("12"));
}

// Under a scheme without a binding to delete the whole line (the Windows one), Left and Right
// over a selection move from the caret.
TEST(EntryModelKeys, ArrowsMoveFromTheCaretWithoutTheLineDeletion) {
  Fixture f;
  f.platform.Unbind(QKeySequence::DeleteCompleteLine);
  f.model.SetText("ab cd ef");
  f.model.SetSelection(1, 3);
  EXPECT_TRUE(Key(f.model, Qt::Key_Right));
  EXPECT_EQ(f.model.cursor(), 5);
  EXPECT_FALSE(f.model.HasSelection());
  f.model.SetSelection(1, 3);
  EXPECT_TRUE(Key(f.model, Qt::Key_Left));
  EXPECT_EQ(f.model.cursor(), 3);
  // In a right-to-left text Right goes back.
  f.model.SetText(QString(4, kHebrew.at(0)));
  f.model.MoveCursor(2, false);
  EXPECT_TRUE(Key(f.model, Qt::Key_Right));
  EXPECT_EQ(f.model.cursor(), 1);
}

// The line deletions in an empty text delete nothing and only take an unseen selection away:
// with none, nothing is told (no selection set, no edit's end).
TEST(EntryModelKeys, LineDeletionsInAnEmptyText) {
  for (const Qt::Key key : {Qt::Key_K, Qt::Key_U}) {
    Fixture f;
    int counted = 0;
    f.model.SetListener(Counting(counted));
    EXPECT_TRUE(Key(f.model, key, Qt::ControlModifier));
    EXPECT_TRUE(f.model.text().isEmpty());
    EXPECT_TRUE(f.platform.copied.empty());
    EXPECT_FALSE(f.model.CanUndo());
    EXPECT_EQ(counted, 0) << "Ctrl+" << char(key);
  }
}

// A key bound to several editing keys does what the first of them in the model's order says.
TEST(EntryModelKeys, TheFirstBindingWins) {
  struct Case {
    const char* what;
    std::vector<StandardKey> bound;  // to Ctrl+J
    const char* text;                // after, from "ab cd" with the caret at 3
    int cursor;
  };
  const Case cases[] = {
      {"cut before the deletion to the end",
       {QKeySequence::DeleteEndOfLine, QKeySequence::Cut},
       "ab cd",
       3},
      {"the deletion to the end before the whole line's",
       {QKeySequence::DeleteCompleteLine, QKeySequence::DeleteEndOfLine},
       "ab ",
       3},
      {"a move before Delete", {QKeySequence::Delete, QKeySequence::MoveToNextChar}, "ab cd", 4},
      {"Home before a word's move",
       {QKeySequence::MoveToNextWord, QKeySequence::MoveToStartOfLine},
       "ab cd",
       0},
      {"undo before everything", {QKeySequence::DeleteStartOfWord, QKeySequence::Undo}, "", 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (const StandardKey key : c.bound)
      f.platform.bindings.push_back({key, Qt::ControlModifier | Qt::Key_J});
    f.model.Insert("ab cd");
    f.model.MoveCursor(3, false);
    EXPECT_TRUE(Key(f.model, Qt::Key_J, Qt::ControlModifier)) << c.what;
    EXPECT_EQ(f.model.text(), QString(c.text)) << c.what;
    EXPECT_EQ(f.model.cursor(), c.cursor) << c.what;
  }
}

// A text beyond the maximum length is cut off; a key typed into a full text is refused.
TEST(EntryModelLimits, TypingIntoAFullText) {
  Fixture f(10);
  f.model.Paste("1234567890abc");
  EXPECT_EQ(f.model.text(), QString("1234567890"));
  f.model.MoveCursor(3, false);
  Key(f.model, Qt::Key_Z, Qt::NoModifier, "z");
  EXPECT_EQ(f.model.text(), QString("1234567890"));
  EXPECT_EQ(f.model.cursor(), 3);
}

// The history holds each character once: text appended by pastes, which the text itself
// holds, costs the history nothing; text replaced is held once by the step that removed it.
TEST(EntryModelHistory, HoldsNothingTwice) {
  Fixture f;
  EntryModel& model = f.model;
  const QString block(100000, QChar('7'));
  for (int i = 0; i < 20; ++i) {
    model.Paste(block);
    Key(model, Qt::Key_1, Qt::NoModifier, "1");
  }
  EXPECT_EQ(model.size(), 20 * 100001);
  EXPECT_EQ(model.HistoryCharacters(), qsizetype{0});
  model.SelectAll();
  model.Paste("x");
  EXPECT_EQ(model.HistoryCharacters(), qsizetype{20 * 100001});
  model.Undo();  // the text back, the history holding the one "x" to redo
  EXPECT_EQ(model.size(), 20 * 100001);
  EXPECT_EQ(model.HistoryCharacters(), qsizetype{1});
  model.Redo();
  EXPECT_EQ(model.text(), QString("x"));
}

// Backspaces and Deletes that join one step hold what they removed once, and give it back
// whole at the undo.
TEST(EntryModelHistory, JoinedDeletionsHoldWhatTheyRemoved) {
  Fixture f;
  f.model.SetText("0123456789");
  f.model.MoveCursor(6, false);
  for (int i = 0; i < 3; ++i) Key(f.model, Qt::Key_Backspace);
  EXPECT_EQ(f.model.text(), QString("0126789"));
  EXPECT_EQ(f.model.HistoryCharacters(), qsizetype{3});
  f.model.Undo();
  EXPECT_EQ(f.model.text(), QString("0123456789"));
  EXPECT_EQ(f.model.HistoryCharacters(), qsizetype{0});
  f.model.Redo();
  EXPECT_EQ(f.model.text(), QString("0126789"));
  EXPECT_EQ(f.model.HistoryCharacters(), qsizetype{3});
  f.model.MoveCursor(1, false);
  for (int i = 0; i < 2; ++i) Key(f.model, Qt::Key_Delete);
  EXPECT_EQ(f.model.text(), QString("06789"));
  EXPECT_EQ(f.model.HistoryCharacters(), qsizetype{5});
  f.model.Undo();
  EXPECT_EQ(f.model.text(), QString("0126789"));
  f.model.Undo();
  EXPECT_EQ(f.model.text(), QString("0123456789"));
  EXPECT_FALSE(f.model.CanUndo());
}

// Past the budget the oldest steps go: the newest can still be undone, the oldest not; a
// step larger than the whole budget is the only one kept.
TEST(EntryModelHistory, MemoryIsBounded) {
  struct Case {
    const char* what;
    int piece, least_undone, most_undone;
  };
  const Case cases[] = {
      {"steps below the budget", 300, 2, 19},
      {"steps above the budget", 3000, 1, 1},
  };
  for (const Case& c : cases) {
    constexpr qsizetype kBudget = 1000;
    const qsizetype bound = std::max<qsizetype>(kBudget, c.piece);
    Fixture f(EntryModel::kMaxLength, kBudget);
    EntryModel& model = f.model;
    for (int i = 0; i < 20; ++i) {
      model.SelectAll();
      model.Paste(QString(c.piece, QChar('a' + i)));
      EXPECT_LE(model.HistoryCharacters(), bound) << c.what << ", paste " << i;
    }
    int undone = 0;
    while (model.CanUndo()) {
      model.Undo();
      ++undone;
      EXPECT_EQ(model.text(), QString(c.piece, QChar('a' + 19 - undone))) << c.what;
    }
    EXPECT_GE(undone, c.least_undone) << c.what;
    EXPECT_LE(undone, c.most_undone) << c.what;
    // Redo goes all the way forward again.
    while (model.CanRedo()) model.Redo();
    EXPECT_EQ(model.text(), QString(c.piece, QChar('a' + 19))) << c.what;
  }
}

// A whole text that is replaced is not copied (at the length limit each copy is 2 GiB): a
// paste into an empty entry holds the pasted string itself, and its undo and redo hand that
// one string between the history, the text and what the listener is told.
TEST(EntryModelHistory, WholeTextsAreNotCopied) {
  struct {
    std::vector<const QChar*> removed, inserted;
  } told;
  Fixture f;
  EntryModel& model = f.model;
  model.SetListener({.text_changed = [&told](int, const QString& r, const QString& i) {
    if (!r.isEmpty()) told.removed.push_back(r.constData());
    if (!i.isEmpty()) told.inserted.push_back(i.constData());
  }});
  const QString pasted(1 << 20, QChar('7'));
  const QChar* const storage = pasted.constData();
  model.Paste(pasted);
  EXPECT_EQ(model.text().constData(), storage);
  model.Undo();
  EXPECT_TRUE(model.text().isEmpty());
  model.Redo();
  EXPECT_EQ(model.text().constData(), storage);
  EXPECT_EQ(told.inserted, (std::vector<const QChar*>{storage, storage}));
  EXPECT_EQ(told.removed, (std::vector<const QChar*>{storage}));
  // Cut whole: the history's copy is the one the listener is told of.
  model.SelectAll();
  model.RemoveSelection();
  EXPECT_EQ(told.removed.size(), std::size_t{2});
  model.Undo();
  EXPECT_EQ(model.text(), pasted);
  EXPECT_EQ(model.text().constData(), told.removed.back());
  model.SetListener({});
}

// A word of any length is one word for the word keys and the double click.
TEST(EntryModelWords, LongWords) {
  for (const int length : {10000, 100000}) {
    const QString text = "ab " + QString(length, QChar('w')) + " cd";
    Fixture f;
    EntryModel& model = f.model;
    model.SetText(text);
    Key(model, Qt::Key_Left, Qt::ControlModifier);
    Key(model, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(model.cursor(), 3) << length;
    Key(model, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(model.cursor(), 3 + length + 1) << length;
    Key(model, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.SelectedText().size(), length + 1) << length;
    Key(model, Qt::Key_End);
    Key(model, Qt::Key_Left, Qt::ControlModifier);
    Key(model, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(model.text(), QString("ab cd")) << length;
    model.SetText(text);
    const auto [start, end] = model.WordAt(3 + length / 2);
    EXPECT_EQ(start, 3) << length;
    EXPECT_EQ(end, 3 + length) << length;
  }
}

// One edit of each kind against a plain look over the whole text, and its undo and redo:
// before, at and after the first strong character, in texts with none, and at the seams of
// surrogate pairs (a pair split or joined by the edit changes the characters beside it).
TEST(EntryModelDirection, AfterAnEdit) {
  struct Case {
    const char* what;
    QString initial;
    int start, removed;
    QString inserted;
  };
  const QString h = kHebrew, a = kArabic, p = kPhoenician, m = kMathBold;
  // An emoji is of no strong direction; either half of it alone is left to right.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  const Case cases[] = {
      {"none: a digit typed first", "12345", 0, 0, "6"},
      {"none: the first digit removed", "12345", 0, 1, ""},
      {"none: a letter typed first", "12345", 0, 0, "a"},
      {"none: a Hebrew letter in the middle", "12345", 2, 0, h},
      {"none: an Arabic letter at the end", "12345", 5, 0, a},
      {"before it: a digit", "12" + h + "34", 1, 0, "5"},
      {"before it: a letter of the other way", "12" + h + "34", 1, 0, "a"},
      {"before it: digits removed", "12" + h + "34", 0, 2, ""},
      {"before it: digits replaced by a letter", "12" + h + "34", 0, 2, "a"},
      {"at it: typed in front", "12" + h + "34", 2, 0, "b"},
      {"at it: removed, the next one the other way", "12" + h + "3a4", 2, 1, ""},
      {"at it: removed, none left", "12" + h + "34", 2, 1, ""},
      {"at it: replaced by the other way", "12" + h + "34", 2, 1, "b"},
      {"at it: removed with digits after", "1" + h + "23b", 1, 3, ""},
      {"after it: removal", h + "12b", 1, 2, ""},
      {"after it: the other way typed", h + "12", 3, 0, "b"},
      {"after it: the rest removed", h + "b", 1, 1, ""},
      {"the whole text removed", h + "12", 0, 3, ""},
      {"into an empty text", "", 0, 0, h},
      {"pair: removed first", p + "1" + m, 0, 2, ""},
      {"pair: the other way typed before", "1" + p, 1, 0, m},
      {"pair: split by a digit", "12" + p + "34", 3, 0, "5"},
      {"pair: first, split by a digit", p + "1", 1, 0, "5"},
      {"pair: first, its second half removed", p + "12", 1, 1, ""},
      {"pair: first, its first half removed", "1" + p, 1, 1, ""},
      {"pair: first, half replaced", p + m, 1, 2, m.right(1)},
      {"pair: joined by a removal", "1" + kHigh + "5" + kLow + "b", 2, 1, ""},
      {"pair: joined, the second half typed", "12" + kHigh + "b", 3, 0, kLow},
      {"pair: joined, the first half typed", "12" + kLow + "b", 2, 0, kHigh},
      {"pair: the halves of two joined", m.left(1) + "1" + kLow, 1, 1, ""},
      {"pair: an emoji split", "1" + emoji + h, 2, 0, "5"},
      {"pair: an emoji's second half removed", "1" + emoji + h, 2, 1, ""},
      {"pair: an emoji joined", "1" + emoji.left(1) + "5" + emoji.right(1) + h, 2, 1, ""},
  };
  for (const Case& c : cases) {
    // The input method's direction the other way, so that an empty text shows it was asked.
    Fixture f;
    f.platform.input_direction = Qt::RightToLeft;
    EntryModel& model = f.model;
    const auto plain = [](const QString& text) { return PlainDirection(text, Qt::RightToLeft); };
    model.SetText(c.initial);
    EXPECT_EQ(model.direction(), plain(c.initial)) << c.what;
    model.SetSelection(c.start, c.removed);
    if (c.inserted.isEmpty()) {
      model.RemoveSelection();
    } else {
      model.Insert(c.inserted);
    }
    const QString edited =
        c.initial.left(c.start) + c.inserted + c.initial.mid(c.start + c.removed);
    EXPECT_EQ(model.text(), edited) << c.what;
    EXPECT_EQ(model.direction(), plain(edited)) << c.what;
    model.Undo();
    EXPECT_EQ(model.text(), c.initial) << c.what;
    EXPECT_EQ(model.direction(), plain(c.initial)) << c.what;
    model.Redo();
    EXPECT_EQ(model.text(), edited) << c.what;
    EXPECT_EQ(model.direction(), plain(edited)) << c.what;
  }
}

// Random edits, undos and redos against the plain look after each: pieces of every kind of
// character, halves of pairs among them, and runs of letters long enough that only the first
// of them are kept, before runs of digits; every ASCII unit typed once.
TEST(EntryModelDirection, ThroughRandomEdits) {
  Fixture f;
  EntryModel& model = f.model;
  for (int u = 0; u < 0x80; ++u) {  // before a right-to-left letter
    model.SetText("1" + kHebrew);
    model.MoveCursor(1, false);
    model.Insert(QString(QChar(u)));
    ASSERT_EQ(model.direction(), PlainDirection(model.text())) << "unit " << u;
  }
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomText random(seed);
    const auto below = [&](int n) { return random.Below(n); };
    const auto piece = [&] { return random.Piece(); };
    model.SetText(below(2) ? piece() + piece() : QString());
    for (int step = 0; step < 150; ++step) {
      const int length = model.size();
      const int what = length > 800 ? 0 : below(9);
      const int at = below(length + 1);
      if (what == 0) {
        model.SetSelection(at, below(length - at + 1));
        model.RemoveSelection();
      } else if (what <= 3) {
        model.SetSelection(at, below(std::min(8, length - at) + 1));
        model.Insert(piece());
      } else if (what == 4) {
        model.MoveCursor(at, false);
        model.Backspace();
      } else if (what == 5) {
        model.MoveCursor(at, false);
        model.Delete();
      } else if (what == 6) {
        model.Undo();
      } else if (what == 7) {
        model.Redo();
      } else {
        model.SetText(piece() + piece() + piece());
      }
      ASSERT_EQ(model.direction(), PlainDirection(model.text()))
          << "seed " << seed << ", step " << step << " (" << what << ") in \""
          << model.text().toStdString() << "\"";
    }
  }
}

// More strong characters than the model keeps the places of, then digits, then one of the
// other direction: the first ones taken away, the direction is that of the next one, however
// the text was made (typed one by one with one more put in front, or inserted at once before
// one of the other direction).
TEST(EntryModelDirection, PastTheKeptLetters) {
  Fixture f;
  EntryModel& model = f.model;
  const auto check = [&](const char* when) {
    EXPECT_EQ(model.direction(), PlainDirection(model.text())) << when;
  };
  model.SetText("1");
  for (int i = 0; i < 64; ++i) model.Insert("b1");
  model.Insert(QString(10, QChar('7')) + kHebrew);
  check("typed");
  model.MoveCursor(0, false);
  model.Insert("c");
  check("one more in front");
  model.SetSelection(0, 127);  // all but the last "b1" and the digit before it
  model.RemoveSelection();
  EXPECT_EQ(model.text().left(2), QString("1b"));
  check("the first ones removed");
  model.Undo();
  check("undone");
  model.SetText("1" + QString(10, QChar('7')) + "b");
  model.MoveCursor(1, false);
  model.Insert(QString(64, kHebrew.at(0)) + QString(5, QChar('7')) + kHebrew);
  check("inserted at once");
  model.SetSelection(1, 64);
  model.RemoveSelection();
  EXPECT_EQ(model.direction(), Qt::RightToLeft);
  check("the first ones removed");
}

// Typing and Backspace at the start of ten million digits cost each key about what they cost
// at the end, counted in the thread's processor time (each was 16 ms, a look over the whole
// text); so does a letter typed there and taken away again, the first strong character. What
// is left is the moving of the text in memory (0.3 ms here), on average over the keys: the
// first of them may move the text to a larger buffer once. AddressSanitizer's build is
// allowed thirty times as much (its large allocations poison and quarantine their memory).
TEST(EntryModelDirection, CostsWhatTheEditTouches) {
  constexpr int kSlowdown = kAddressSanitizerSlowdown;
  Fixture f;
  EntryModel& model = f.model;
  model.Paste(QString(10000000, QChar('7')));
  double total[2] = {0, 0}, worst[2] = {0, 0};
  int keys = 0;
  for (const int end : {0, 1}) {
    Key(model, end ? Qt::Key_End : Qt::Key_Home);
    keys = 0;
    const auto timed = [&](Qt::Key key, const QString& text) {
      const double begin = ThreadMs();
      Key(model, key, Qt::NoModifier, text);
      const double ms = ThreadMs() - begin;
      total[end] += ms;
      worst[end] = std::max(worst[end], ms);
      ++keys;
    };
    for (int i = 0; i < 10; ++i) timed(Qt::Key_1, "1");
    for (int i = 0; i < 10; ++i) timed(Qt::Key_Backspace, QString());
    timed(Qt::Key_A, kHebrew);
    EXPECT_EQ(model.direction(), Qt::RightToLeft);
    timed(Qt::Key_B, "b");
    timed(Qt::Key_Backspace, QString());
    EXPECT_EQ(model.direction(), Qt::RightToLeft);
    timed(Qt::Key_Backspace, QString());
    EXPECT_EQ(model.direction(), Qt::LeftToRight);
  }
  const double start_ms = total[0] / keys, end_ms = total[1] / keys;
  EXPECT_LT(start_ms, 5 * kSlowdown + 2 * end_ms)
      << "a key at the start: " << start_ms << " ms (at most " << worst[0] << "), at the end "
      << end_ms << " ms (at most " << worst[1] << ")";
  EXPECT_EQ(model.text(), QString(10000000, QChar('7')));
}
