// The layer's one accessibility module: what screen readers get for the layer's widgets (the
// entry as an editable text, the radio buttons, the form's window and client area) and for its
// painted labels, made by the one factory that the application object installs. The events the
// widgets tell screen readers, and the way a label reaches its interface, are in ScreenReader.h,
// which knows no widget: the widgets include that, never this.
#pragma once

// Installs the layer's factory with the toolkit, and the label's maker (ScreenReader.h), the first
// time only: before any of the layer's widgets is made (the application object does).
void InstallAccessibility();
