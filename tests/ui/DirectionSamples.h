// Texts for the checks of a text's direction: strong characters of each kind, the direction by a
// plain look over the whole text, and random pieces to edit with.
#pragma once

#include <QChar>
#include <QString>
#include <Qt>

#include <iterator>
#include <random>

namespace direction_samples {

// Strong characters of each kind, one unit and two: Hebrew and Arabic letters (R, AL), a
// Phoenician letter U+10900 (R) and a mathematical capital U+1D400 (L), and their halves alone.
inline const QString kHebrew(QChar(0x05D0));
inline const QString kArabic(QChar(0x0628));
inline const QString kPhoenician = QString::fromUcs4(U"\U00010900");
inline const QString kMathBold = QString::fromUcs4(U"\U0001D400");
inline const QString kHigh = kPhoenician.left(1);
inline const QString kLow = kPhoenician.right(1);
// Of no strong direction; either half of it alone is left to right.
inline const QString kEmoji = QString::fromUcs4(U"\U0001F600");

// The direction of a text by a plain look from its start: that of its first character of a
// strong direction (a surrogate pair is one character), left to right when it has none,
// `empty` (the input method's) when it is empty.
inline Qt::LayoutDirection PlainDirection(const QString& text,
                                          Qt::LayoutDirection empty = Qt::LeftToRight) {
  if (text.isEmpty()) return empty;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    const QChar::Direction d = QChar::direction(c);
    if (d == QChar::DirL) return Qt::LeftToRight;
    if (d == QChar::DirR || d == QChar::DirAL) return Qt::RightToLeft;
  }
  return Qt::LeftToRight;
}

// Random numbers and pieces of text from a seed: a piece is more strong letters than the
// direction keeps the places of, a run of digits, or a few of the characters above with digits,
// blanks, punctuation, a mark and the invisible direction marks.
class RandomText {
 public:
  explicit RandomText(unsigned seed) : random_(seed) {}

  // A number in [0, n); 0 for an n of 0 or less.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(n)); }

  QString Piece() {
    static const QString pieces[] = {"7",
                                     "0",
                                     " ",
                                     ".",
                                     "a",
                                     kHebrew,
                                     kArabic,
                                     kPhoenician,
                                     kMathBold,
                                     kHigh,
                                     kLow,
                                     kEmoji,
                                     QString(QChar(0x0301)),
                                     QString(QChar(0x200F)),
                                     QString(QChar(0x061C)),
                                     QString(QChar(0x0660))};
    QString made;
    switch (Below(8)) {
      case 0:  // more letters than are kept
        for (int i = Below(120) + 40; i > 0; --i) made += Below(2) ? "b" : kHebrew;
        break;
      case 1:
        made = QString(Below(200) + 1, QChar('7'));
        break;
      default:
        for (int i = Below(6); i > 0; --i)
          made += pieces[Below(static_cast<int>(std::size(pieces)))];
    }
    return made;
  }

 private:
  std::mt19937 random_;
};

}  // namespace direction_samples
