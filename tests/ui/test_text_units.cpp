// The text's characters, words and segments over windows of the text, without an application:
// words of any length found whole, the segments at the ends of a text and between words, the
// cut of overlong characters, and on random texts every caret position against the toolkit's
// layout over the whole text, the segments against its boundary finder over the whole text.
#include "TextUnits.h"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Unit = TextUnits::Unit;
using Span = std::pair<int, int>;

// A word of `times` pieces between two short ones: "ab " + word + " cd".
struct LongWordCase {
  const char* row;
  QString piece;
  int times;
};

class LongWordTest : public testing::TestWithParam<LongWordCase> {};

// The word keys, the double click and the screen reader's word all take the word whole, from its
// middle and from its ends, however long it is: short ones go to the layout's rules, long runs of
// Latin letters are measured by a scan, other words by windows that grow.
TEST_P(LongWordTest, FoundWhole) {
  const LongWordCase& c = GetParam();
  const QString word = c.piece.repeated(c.times);
  const QString text = "ab " + word + " cd";
  const TextUnits units(text);
  const int start = 3, end = start + static_cast<int>(word.size());
  const int middle = start + static_cast<int>(c.piece.size()) * (c.times / 2);
  for (const int from : {start, middle}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(units.NextPosition(from, QTextLayout::SkipWords), end + 1);  // past the blank
    EXPECT_EQ(units.SegmentAt(from, Unit::Word), Span(start, end));
  }
  for (const int from : {middle, end, end + 1}) {
    if (from == start) continue;  // a word of one piece has no middle
    SCOPED_TRACE(from);
    EXPECT_EQ(units.PreviousPosition(from, QTextLayout::SkipWords), start);
  }
  EXPECT_EQ(units.WordAt(middle), Span(start, end));
  EXPECT_EQ(units.WordAt(start), Span(start, end));
  EXPECT_EQ(units.PreviousPosition(start, QTextLayout::SkipWords), 0);
  EXPECT_EQ(units.NextPosition(end + 1, QTextLayout::SkipWords), end + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Words, LongWordTest,
    testing::Values(LongWordCase{"one_letter", "w", 1}, LongWordCase{"a_hundred_letters", "w", 100},
                    LongWordCase{"ten_thousand_letters", "w", 10000},
                    LongWordCase{"a_hundred_thousand_letters", "w", 100000},
                    LongWordCase{"ten_thousand_digits", "7", 10000},
                    LongWordCase{"cyrillic", QString(QChar(0x0436)), 5000},
                    // Outside the alphabetic scripts, and letters joined by marks or underscores:
                    // no scan, the windows grow.
                    LongWordCase{"hebrew", QString(QChar(0x05D0)), 20000},
                    LongWordCase{"letters_with_marks", QString("e") + QChar(0x0301), 5000},
                    LongWordCase{"joined_by_underscores", "a_", 5000},
                    LongWordCase{"latin_then_hebrew", QString("w") + QChar(0x05D0), 3000}),
    [](const auto& info) { return std::string(info.param.row); });

// The segments a screen reader asks for at the ends of a text and between its words, as
// [start, end) at each offset.
struct SegmentCase {
  const char* row;
  QString text;
  Unit unit;
  std::vector<std::pair<int, Span>> at;  // offset, segment
};

class SegmentTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, AtEachOffset) {
  const SegmentCase& c = GetParam();
  const TextUnits units(c.text);
  for (const auto& [offset, segment] : c.at) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(units.SegmentAt(offset, c.unit), segment);
  }
}

const QString kAcute(QChar(0x0301));
const QString kEmoji = QString::fromUcs4(U"\U0001F600");

INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentTest,
    testing::Values(
        // Blanks and punctuation between two words are one segment; a number with its point is
        // one word; at the end of the text, the last segment.
        SegmentCase{"word_sum",
                    "12.5 + 3",
                    Unit::Word,
                    {{0, {0, 4}}, {3, {0, 4}}, {4, {4, 7}}, {6, {4, 7}}, {7, {7, 8}}, {8, {7, 8}}}},
        SegmentCase{"word_blank_first_punctuation_last",
                    " ab, cd.",
                    Unit::Word,
                    {{0, {0, 1}}, {1, {1, 3}}, {3, {3, 5}}, {5, {5, 7}}, {7, {7, 8}}, {8, {7, 8}}}},
        SegmentCase{
            "word_blanks_around", "  x  ", Unit::Word, {{0, {0, 2}}, {2, {2, 3}}, {5, {3, 5}}}},
        SegmentCase{"word_out_of_range", "ab cd", Unit::Word, {{-5, {0, 2}}, {99, {3, 5}}}},
        SegmentCase{"sentences",
                    "One. Two? Three",
                    Unit::Sentence,
                    {{0, {0, 5}}, {4, {0, 5}}, {5, {5, 10}}, {10, {10, 15}}, {15, {10, 15}}}},
        SegmentCase{"sentence_one", "no end", Unit::Sentence, {{0, {0, 6}}, {6, {0, 6}}}},
        // A character is a letter with its marks, a surrogate pair; at the end, nothing.
        SegmentCase{"characters",
                    "a" + kAcute + "b" + kEmoji,
                    Unit::Character,
                    {{0, {0, 2}}, {1, {0, 2}}, {2, {2, 3}}, {3, {3, 5}}, {4, {3, 5}}, {5, {5, 5}}}},
        SegmentCase{"line", "one. two", Unit::Line, {{0, {0, 8}}, {5, {0, 8}}, {8, {0, 8}}}},
        SegmentCase{"empty_word", "", Unit::Word, {{0, {0, 0}}, {3, {0, 0}}}},
        SegmentCase{"empty_character", "", Unit::Character, {{0, {0, 0}}}},
        SegmentCase{"empty_sentence", "", Unit::Sentence, {{0, {0, 0}}}}),
    [](const auto& info) { return std::string(info.param.row); });

// The segment kept for the next query is of its unit and its text: another unit at the same
// offset, or the text changed, finds its own.
TEST(TextUnits, KeptSegmentIsOfItsUnitAndText) {
  QString text = "ab cd. Ef";
  TextUnits units(text);
  EXPECT_EQ(units.SegmentAt(1, Unit::Word), Span(0, 2));
  EXPECT_EQ(units.SegmentAt(1, Unit::Sentence), Span(0, 7));
  EXPECT_EQ(units.SegmentAt(0, Unit::Word), Span(0, 2));
  text = "abxcd. Ef";
  units.TextChanged();
  EXPECT_EQ(units.SegmentAt(0, Unit::Word), Span(0, 5));
  EXPECT_EQ(units.SegmentAt(1, Unit::Sentence), Span(0, 7));
}

// A character of `marks` combining marks on a letter, between other letters ("xy" before it,
// "z" after it; and `tail` more letters after those). Up to kLongestCharacter units it is one
// character for every key; longer, it is cut into pieces of about that length (at most three
// times it: a window's width and the longest character it snaps back over), in both directions,
// and no piece starts inside a surrogate pair.
struct LongCharacterCase {
  const char* row;
  QString letter;
  int marks;
  int tail;
};

class LongCharacterTest : public testing::TestWithParam<LongCharacterCase> {};

TEST_P(LongCharacterTest, CutAtTheLongest) {
  const LongCharacterCase& c = GetParam();
  const QString character = c.letter + kAcute.repeated(c.marks);
  const QString text = "xy" + character + "z" + QString(c.tail, QChar('t'));
  const TextUnits units(text);
  const int start = 2, end = start + static_cast<int>(character.size());
  constexpr int kLongest = TextUnits::kLongestCharacter;
  const auto pieces = [&](bool forward) {
    std::vector<int> stops;
    for (int at = forward ? start : end; forward ? at < end : at > start;) {
      const int next = forward ? units.NextPosition(at, QTextLayout::SkipCharacters)
                               : units.PreviousPosition(at, QTextLayout::SkipCharacters);
      EXPECT_GE(std::abs(next - at), 1) << at;
      EXPECT_LE(std::abs(next - at), 3 * kLongest) << at;
      if (next < start || next > end) {
        ADD_FAILURE() << "from " << at << " past the character to " << next;
        break;
      }
      if (text.at(next).isLowSurrogate()) ADD_FAILURE() << "a pair split at " << next;
      stops.push_back(next);
      at = next;
    }
    return stops;
  };
  if (character.size() <= kLongest) {
    EXPECT_EQ(pieces(true), std::vector<int>{end});
    EXPECT_EQ(pieces(false), std::vector<int>{start});
    EXPECT_EQ(units.SegmentAt(end - 1, Unit::Character), Span(start, end));
  } else {
    EXPECT_GE(pieces(true).size(), character.size() / (3 * kLongest));
    EXPECT_GE(pieces(false).size(), character.size() / (3 * kLongest));
    const auto [first, last] = units.SegmentAt(end - 1, Unit::Character);
    EXPECT_GE(first, end - 1 - kLongest - 1);  // a pair kept whole may take one more
    EXPECT_GE(last, end);
    EXPECT_LE(last - first, 3 * kLongest);
  }
  for (const int at : {end - 1, start + 700, end - 300}) {
    if (at <= start || at >= end) continue;
    const int back = units.SnapBack(at);
    EXPECT_LE(back, at);
    EXPECT_GE(back, std::max(start, at - kLongest - 1)) << at;
    EXPECT_FALSE(text.at(back).isLowSurrogate()) << at;
  }
  // The letters around it stay characters of their own.
  EXPECT_EQ(units.NextPosition(1, QTextLayout::SkipCharacters), start);
  EXPECT_EQ(units.PreviousPosition(end + 1, QTextLayout::SkipCharacters), end);
}

const QString kPairLetter = QString::fromUcs4(U"\U0001D400");

INSTANTIATE_TEST_SUITE_P(
    Characters, LongCharacterTest,
    testing::Values(LongCharacterCase{"a_hundred_marks", "a", 100, 0},
                    LongCharacterCase{"the_longest", "a", TextUnits::kLongestCharacter - 1, 0},
                    LongCharacterCase{"one_more", "a", TextUnits::kLongestCharacter, 5},
                    LongCharacterCase{"six_hundred", "a", 600, 2000},
                    LongCharacterCase{"five_thousand", "a", 5000, 0},
                    LongCharacterCase{"five_thousand_text_after", "a", 5000, 3000},
                    LongCharacterCase{"a_hundred_thousand", "a", 100000, 10},
                    LongCharacterCase{"on_a_pair", kPairLetter, 5000, 10}),
    [](const auto& info) { return std::string(info.param.row); });

// Word moves next to an overlong character at the start of the text, where the window ahead of
// the first position ends at 0.
TEST(TextUnits, WordsNextToALongCharacter) {
  const QString text = "a" + kAcute.repeated(3000) + " bc";
  const TextUnits units(text);
  const int blank = 3001;
  EXPECT_EQ(units.NextPosition(0, QTextLayout::SkipWords), blank + 1);
  EXPECT_EQ(units.PreviousPosition(blank + 1, QTextLayout::SkipWords), 0);
  EXPECT_EQ(units.NextPosition(blank + 1, QTextLayout::SkipWords), blank + 3);
}

// ---------------------------------------------------------------------------------------------
// Against the whole text: the layout and the boundary finder over all of it, which the windows
// must agree with wherever no character is overlong.

// The boundaries of `unit` by the boundary finder over the whole text, the way screen readers
// count them: only the starts and ends of words are word boundaries (and the text's ends).
std::vector<int> WholeTextBounds(const QString& text, Unit unit) {
  const int length = static_cast<int>(text.size());
  QTextBoundaryFinder finder(
      unit == Unit::Word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, text);
  std::vector<int> bounds = {0};
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    if (unit == Unit::Sentence || at == length ||
        (finder.boundaryReasons() &
         (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
      bounds.push_back(static_cast<int>(at));
  }
  if (bounds.back() != length) bounds.push_back(length);
  return bounds;
}

// The segment between those bounds that `offset` lies in; at the end of the text, the last one.
Span SegmentOf(const std::vector<int>& bounds, int offset) {
  offset = std::min(offset, bounds.back() - 1);
  const auto after = std::upper_bound(bounds.begin(), bounds.end(), offset);
  return {*(after - 1), *after};
}

// The UTF-16 units of text[from, to) in hexadecimal, for a failure's message.
std::string Units(const QString& text, int from, int to) {
  std::string shown;
  for (int i = std::max(from, 0); i < std::min<qsizetype>(to, text.size()); ++i)
    shown += QString::number(text.at(i).unicode(), 16).toStdString() + " ";
  return shown;
}

// Texts of pieces of every kind: letters of several scripts, digits, blanks, punctuation and
// sentence ends, marks, surrogate pairs, joined emoji, Hangul syllables and jamo, Thai, tabs and
// line breaks; some runs of letters long enough for the scan and the windows to grow.
QString RandomText(std::mt19937& random) {
  static const QString kPieces[] = {"a",
                                    "Bc",
                                    "7",
                                    "0",
                                    " ",
                                    "  ",
                                    ".",
                                    ", ",
                                    "!",
                                    "?",
                                    "-",
                                    "_",
                                    "'",
                                    "\t",
                                    "\n",
                                    kAcute,
                                    kEmoji,
                                    kPairLetter,
                                    QString(QChar(0x05D0)),
                                    QString(QChar(0x0628)),
                                    QString(QChar(0x0436)),
                                    QString(QChar(0x3042)),
                                    QString(QChar(0x4E00)),
                                    QString(QChar(0xAC00)),
                                    QString(QChar(0x1100)) + QChar(0x1161),
                                    QString(QChar(0x0E01)) + QChar(0x0E32),
                                    QString(QChar(0x200D)),
                                    kEmoji + QChar(0x200D) + kEmoji,
                                    QString(QChar(0x2026)),
                                    QString(QChar(0x3002)),
                                    QString(QChar(0x0660)),
                                    QString(QChar(0x00A0)),
                                    QString(QChar(0xFE0F)),
                                    QString("1.5"),
                                    QString("e") + kAcute + "z"};
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  QString text;
  for (int pieces = below(60); pieces > 0; --pieces) {
    switch (below(12)) {
      case 0:
        text += QString(below(400) + 1, QChar('w'));
        break;
      case 1:
        text += QString(QChar(0x05D0)).repeated(below(200) + 1);
        break;
      case 2:
        text += (QString("x") + kAcute).repeated(below(100) + 1);
        break;
      default:
        text += kPieces[below(std::size(kPieces))];
    }
  }
  return text;
}

// Every position of random texts, each boundary against the whole text's: the next and previous
// positions by characters and words as the layout gives them, and the segments of `units` as the
// boundary finder gives them.
void ExpectAsTheWholeText(const QString& text, unsigned seed, std::vector<Unit> segments) {
  const int length = static_cast<int>(text.size());
  const TextUnits units(text);
  const QTextLayout whole(text);
  std::vector<std::vector<int>> bounds;
  for (const Unit unit : segments) bounds.push_back(WholeTextBounds(text, unit));
  int differences = 0;
  const auto expect = [&](const char* what, int at, auto got, auto wanted) {
    if (got == wanted || ++differences > 5) return;
    ADD_FAILURE() << "seed " << seed << ", " << what << " at " << at << " of " << length << ": "
                  << testing::PrintToString(got) << " instead of " << testing::PrintToString(wanted)
                  << " around " << Units(text, at - 12, at + 12);
  };
  for (int at = 0; at <= length; ++at) {
    for (const auto mode : {QTextLayout::SkipCharacters, QTextLayout::SkipWords}) {
      const char* name = mode == QTextLayout::SkipWords ? "word" : "character";
      const int next = at < length ? whole.nextCursorPosition(at, mode) : length;
      expect(name, at, units.NextPosition(at, mode), next > at ? next : std::min(length, at + 1));
      const int previous = at > 0 ? whole.previousCursorPosition(at, mode) : 0;
      expect(name, at, units.PreviousPosition(at, mode),
             at == 0 ? 0 : (previous < at ? previous : at - 1));
    }
    if (length == 0) continue;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      expect(segments[i] == Unit::Word ? "word segment" : "sentence", at,
             units.SegmentAt(at, segments[i]), SegmentOf(bounds[i], at));
    }
  }
}

// The segments agree where a window around the offset holds all that decides them. Not so
// everywhere, and there the entry answers for its window (as it must, to answer at once in a
// long text): a long run of Latin letters is a word of its own where the whole text's word goes
// on (joined by underscores, or letters of another script), a sentence can end before a long
// run of digits and blanks that the whole text's goes on over (to a small letter after them),
// and words next to joined emoji and marks can begin where a window began.
//
// Texts of every kind of piece, long runs of letters among them (no long runs of digits or
// blanks): the positions and the sentences.
TEST(TextUnits, AgreesWithTheWholeText) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    ExpectAsTheWholeText(RandomText(random), seed, {Unit::Sentence});
  }
}

// Words of the alphabetic and other scripts and numbers, short and long, between blanks and
// punctuation: the positions and the words.
TEST(TextUnits, AgreesWithTheWholeTextBetweenWords) {
  const QString letters[] = {"w",
                             "7",
                             QString(QChar(0x0436)),
                             QString(QChar(0x03B1)),
                             QString(QChar(0x05D0)),
                             QString(QChar(0x0628)),
                             QString(QChar(0x0660)),
                             QString("e") + kAcute};
  const QString between[] = {" ",   "  ", ", ", ". ", "! ", " + ",
                             " - ", "\t", " (", ") ", "? ", ": "};
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    QString text = below(2) ? between[below(std::size(between))] : QString();
    for (int words = below(30); words > 0; --words) {
      const int times = below(4) == 0 ? below(1000) + 1 : below(8) + 1;
      text += below(3) == 0 ? "12.5" : letters[below(std::size(letters))].repeated(times);
      text += between[below(std::size(between))];
    }
    if (below(2)) text.chop(1);
    ExpectAsTheWholeText(text, seed, {Unit::Word});
  }
}

}  // namespace
