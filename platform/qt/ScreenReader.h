// What screen readers are told, and how: the events of the layer's widgets (the entry), sent only
// while a screen reader listens, their texts as a reader can take them; those of its painted
// labels, which the label sends once a reader has seen it; and the way to a label's interface. It
// knows no widget of the layer: the widgets include it, and the accessibility module
// (Accessible.h), which makes every widget's interface, registers here what the widgets cannot make
// themselves.
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;
class TLabel;

// A text as screen readers get it: AT-SPI's strings end at a NUL, which the entry shows as a
// blank; the reader gets that blank, and the text after it.
QString ForScreenReaders(QString text);

// An edit of a widget's text, told as the line edit tells it, each text by at most its first 2^24
// characters, as ForScreenReaders gives them. A text set as a whole is told as inserted into an
// empty text, removed to leave it empty, or else replaced.
void TellTextInserted(QObject* widget, int position, const QString& text);
void TellTextRemoved(QObject* widget, int position, const QString& text);
void TellTextSet(QObject* widget, const QString& old_text, const QString& new_text);
// The caret of a widget's text at `cursor`.
void TellCaretMoved(QObject* widget, int cursor);
// A widget's selection from `start` to `end` (none: -1 to -1), with the caret at `cursor`.
void TellSelectionSet(QObject* widget, int start, int end, int cursor);

// A painted label's caption changed: the old one removed, the new one inserted, each only where
// it is not empty, as they are.
void TellCaptionChanged(QAccessibleInterface* label, const QString& old_caption,
                        const QString& new_caption);
// A painted label's accessible name changed.
void TellNameChanged(QAccessibleInterface* label);

// A new interface for a painted label, which has no widget for the toolkit's factory to make one
// for; the caller registers it. Made by the maker the accessibility module sets when it is
// installed; null before.
using LabelAccessibleMaker = QAccessibleInterface* (*)(const TLabel* label);
void SetLabelAccessibleMaker(LabelAccessibleMaker maker);
QAccessibleInterface* NewLabelAccessible(const TLabel* label);
