// The layer's one accessibility module: what screen readers get for the layer's widgets (the
// entry as an editable text, the radio buttons, the form's window and client area) and for its
// painted labels, and the one factory, installed once, that makes them.
#pragma once

#include <QString>

class QAccessibleInterface;
class TLabel;

// Installs the layer's factory with the toolkit, the first time only.
void InstallAccessibility();

// A label as a static text of its parent's client area; the caller registers it.
QAccessibleInterface* NewLabelAccessible(const TLabel* label);

// A text as screen readers get it: AT-SPI's strings end at a NUL, which the entry shows as a
// blank; the reader gets that blank, and the text after it.
QString ForScreenReaders(QString text);
