// The text's direction kept through edits, without an application: each edit against a plain
// look over the whole text, in a table of edits and on random ones, and an edit's cost against
// that of the look.
#include "TextDirection.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <ctime>
#include <random>
#include <string>

#include "DirectionSamples.h"

namespace {

using namespace direction_samples;

// A text and its direction kept, edited as the entry's model edits it: the text changed first,
// then the direction told.
struct Kept {
  QString text;
  TextDirection direction;
  Qt::LayoutDirection now = Qt::LeftToRight;

  void Set(const QString& to, Qt::LayoutDirection empty = Qt::RightToLeft) {
    text = to;
    direction.Reset();
    now = direction.Edited(text, 0, 0, 0, empty);
  }
  void Edit(int from, int removed, const QString& inserted,
            Qt::LayoutDirection empty = Qt::RightToLeft) {
    text.replace(from, removed, inserted);
    now = direction.Edited(text, from, removed, static_cast<int>(inserted.size()), empty);
  }
};

struct EditCase {
  const char* row;
  QString initial;
  int from;
  int removed;
  QString inserted;
};

class DirectionEditTest : public testing::TestWithParam<EditCase> {};

// One edit, then the edit that takes it back, then the edit again: after each the direction is
// that of the plain look. The text set whole first and, apart, typed piece by piece (so that the
// list of strong characters is complete).
TEST_P(DirectionEditTest, AsThePlainLook) {
  const EditCase& c = GetParam();
  const QString edited = QString(c.initial).replace(c.from, c.removed, c.inserted);
  const QString removed = c.initial.mid(c.from, c.removed);
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "set");
    Kept kept;
    kept.Set(typed ? QString() : c.initial);
    if (typed)
      for (int i = 0; i < c.initial.size(); ++i) kept.Edit(i, 0, c.initial.mid(i, 1));
    ASSERT_EQ(kept.text, c.initial);
    EXPECT_EQ(kept.now, PlainDirection(c.initial, Qt::RightToLeft));
    kept.Edit(c.from, c.removed, c.inserted);
    ASSERT_EQ(kept.text, edited);
    EXPECT_EQ(kept.now, PlainDirection(edited, Qt::RightToLeft)) << "edited";
    kept.Edit(c.from, static_cast<int>(c.inserted.size()), removed);
    EXPECT_EQ(kept.now, PlainDirection(c.initial, Qt::RightToLeft)) << "taken back";
    kept.Edit(c.from, c.removed, c.inserted, Qt::LeftToRight);
    EXPECT_EQ(kept.now, PlainDirection(edited, Qt::LeftToRight)) << "again";
  }
}

const QString h = kHebrew, a = kArabic, p = kPhoenician, m = kMathBold;
const QString k64 = QString("b").repeated(64), k65 = kHebrew.repeated(65);

INSTANTIATE_TEST_SUITE_P(
    Edits, DirectionEditTest,
    testing::Values(
        EditCase{"none_digit_typed_first", "12345", 0, 0, "6"},
        EditCase{"none_first_digit_removed", "12345", 0, 1, ""},
        EditCase{"none_letter_typed_first", "12345", 0, 0, "a"},
        EditCase{"none_hebrew_in_the_middle", "12345", 2, 0, h},
        EditCase{"none_arabic_at_the_end", "12345", 5, 0, a},
        EditCase{"before_it_a_digit", "12" + h + "34", 1, 0, "5"},
        EditCase{"before_it_the_other_way", "12" + h + "34", 1, 0, "a"},
        EditCase{"before_it_digits_removed", "12" + h + "34", 0, 2, ""},
        EditCase{"before_it_digits_replaced_by_a_letter", "12" + h + "34", 0, 2, "a"},
        EditCase{"at_it_typed_in_front", "12" + h + "34", 2, 0, "b"},
        EditCase{"at_it_removed_the_next_the_other_way", "12" + h + "3a4", 2, 1, ""},
        EditCase{"at_it_removed_none_left", "12" + h + "34", 2, 1, ""},
        EditCase{"at_it_replaced_by_the_other_way", "12" + h + "34", 2, 1, "b"},
        EditCase{"at_it_removed_with_digits_after", "1" + h + "23b", 1, 3, ""},
        EditCase{"after_it_removal", h + "12b", 1, 2, ""},
        EditCase{"after_it_the_other_way_typed", h + "12", 3, 0, "b"},
        EditCase{"after_it_the_rest_removed", h + "b", 1, 1, ""},
        EditCase{"the_whole_text_removed", h + "12", 0, 3, ""},
        EditCase{"into_an_empty_text", "", 0, 0, h},
        EditCase{"pair_removed_first", p + "1" + m, 0, 2, ""},
        EditCase{"pair_the_other_way_typed_before", "1" + p, 1, 0, m},
        EditCase{"pair_split_by_a_digit", "12" + p + "34", 3, 0, "5"},
        EditCase{"pair_first_split_by_a_digit", p + "1", 1, 0, "5"},
        EditCase{"pair_first_its_second_half_removed", p + "12", 1, 1, ""},
        EditCase{"pair_first_its_first_half_removed", "1" + p, 1, 1, ""},
        EditCase{"pair_first_half_replaced", p + m, 1, 2, m.right(1)},
        EditCase{"pair_joined_by_a_removal", "1" + kHigh + "5" + kLow + "b", 2, 1, ""},
        EditCase{"pair_joined_the_second_half_typed", "12" + kHigh + "b", 3, 0, kLow},
        EditCase{"pair_joined_the_first_half_typed", "12" + kLow + "b", 2, 0, kHigh},
        EditCase{"pair_the_halves_of_two_joined", m.left(1) + "1" + kLow, 1, 1, ""},
        EditCase{"emoji_split", "1" + kEmoji + h, 2, 0, "5"},
        EditCase{"emoji_second_half_removed", "1" + kEmoji + h, 2, 1, ""},
        EditCase{"emoji_joined", "1" + kEmoji.left(1) + "5" + kEmoji.right(1) + h, 2, 1, ""},
        // More strong characters than are kept: the first ones taken away, the direction is
        // that of the next one, however far.
        EditCase{"kept_all_removed", k64 + "777" + h, 0, 64, ""},
        EditCase{"kept_all_but_one_removed", k64 + "777" + h, 0, 63, ""},
        EditCase{"kept_and_more_removed", "1" + k65 + "77" + k64 + "7777b", 1, 65, ""},
        EditCase{"kept_removed_with_the_next", "1" + k64 + "7" + h + "7b", 1, 66, ""},
        EditCase{"more_than_kept_inserted_before", "1" + QString("7").repeated(10) + h, 1, 0, k65},
        EditCase{"more_than_kept_inserted_after", h + "1", 2, 0, k64 + k64},
        EditCase{"more_than_kept_replaced", k64 + "1" + h, 0, 64, k65 + "7"}),
    [](const auto& info) { return std::string(info.param.row); });

// Random edits against the plain look after each, for three kinds of starts: every ASCII unit
// typed before a right-to-left letter, and, from fixed seeds, texts of pieces of every kind
// (halves of pairs among them, runs of letters longer than the list keeps, runs of digits)
// edited, the edits taken back and made again, and set whole.
TEST(TextDirection, AsThePlainLookThroughRandomEdits) {
  Kept kept;
  for (int u = 0; u < 0x80; ++u) {
    kept.Set("1" + kHebrew);
    kept.Edit(1, 0, QString(QChar(u)));
    EXPECT_EQ(kept.now, PlainDirection(kept.text, Qt::RightToLeft)) << "unit " << u;
  }
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomText random(seed);
    const auto below = [&](int n) { return random.Below(n); };
    const auto piece = [&] { return random.Piece(); };
    kept.Set(below(2) ? piece() + piece() : QString());
    QString undone;  // what the last edit removed, to put back
    int last_from = -1, last_inserted = 0;
    for (int step = 0; step < 150; ++step) {
      const int length = static_cast<int>(kept.text.size());
      const int what = length > 800 ? 0 : below(6);
      const int at = below(length + 1);
      const Qt::LayoutDirection empty = below(2) ? Qt::LeftToRight : Qt::RightToLeft;
      if (what == 4 && last_from >= 0) {  // the last edit taken back
        const QString inserted = undone;
        undone = kept.text.mid(last_from, last_inserted);
        kept.Edit(last_from, last_inserted, inserted, empty);
        last_inserted = static_cast<int>(inserted.size());
      } else if (what == 5) {
        kept.Set(piece() + piece() + piece(), empty);
        last_from = -1;
      } else {
        const int removed =
            what == 0 ? below(length - at + 1) : below(std::min(8, length - at) + 1);
        const QString inserted = what == 0 ? QString() : piece();
        undone = kept.text.mid(at, removed);
        last_from = at;
        last_inserted = static_cast<int>(inserted.size());
        kept.Edit(at, removed, inserted, empty);
      }
      if (kept.now != PlainDirection(kept.text, empty)) {
        ADD_FAILURE() << "seed " << seed << ", step " << step << " (" << what
                      << "): the direction is " << int(kept.now) << " in \""
                      << kept.text.toStdString() << "\"";
        return;
      }
    }
  }
}

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// An edit at the start of ten million digits costs what it touches, not a look over the text:
// a thousand of them (a digit or a letter put in place of the first character, so that the
// direction changes and nothing moves in memory) take less than one plain look at the whole
// text. So too after the text's letters were taken away, the next strong character far beyond
// them: the look past the digits is made once.
TEST(TextDirection, AnEditCostsWhatItTouches) {
  const QString digits(10000000, QChar('7'));
  for (const QString& tail : {QString(), kHebrew}) {
    SCOPED_TRACE(tail.isEmpty() ? "digits only" : "a letter at the end");
    const bool rtl = !tail.isEmpty();
    Kept kept;
    kept.Set(QString("b").repeated(100) + digits + tail);
    EXPECT_EQ(kept.now, Qt::LeftToRight);
    kept.Edit(0, 100, QString());
    EXPECT_EQ(kept.now, rtl ? Qt::RightToLeft : Qt::LeftToRight);
    double look = ThreadMs();
    EXPECT_EQ(PlainDirection(kept.text, Qt::LeftToRight), kept.now);
    look = ThreadMs() - look;
    const double begin = ThreadMs();
    for (int i = 0; i < 1000; ++i) {
      kept.Edit(0, 1, i % 2 == 0 ? kArabic : QString("7"));
      if (kept.now != (i % 2 == 0 || rtl ? Qt::RightToLeft : Qt::LeftToRight)) {
        ADD_FAILURE() << "edit " << i;
        break;
      }
    }
    const double edits = ThreadMs() - begin;
    EXPECT_LT(edits, look) << "a thousand edits " << edits << " ms, one look " << look << " ms";
  }
}

}  // namespace
