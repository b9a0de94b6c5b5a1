/*
 * Follows the X server's setup data from the screen to its root visual and accepts true or direct
 * colour of at least 16 bits. Without an X connection or a matching screen it answers true.
 */
#include "DisplayDepth.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>

namespace {

// The screen of $DISPLAY (":0.1" is screen 1); Qt's first screen.
int ScreenNumber() {
  const char* display = std::getenv("DISPLAY");
  // The dot is sought only after the last colon, so dots in a host name do not count: "a.b:0.1"
  // gives screen 1.
  const char* colon = display != nullptr ? std::strrchr(display, ':') : nullptr;
  const char* dot = colon != nullptr ? std::strchr(colon, '.') : nullptr;
  return dot != nullptr ? std::atoi(dot + 1) : 0;
}

}  // namespace

bool DisplayCanBePainted() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return true;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Stops early when the screens run out: with one screen, number 1 leaves rem at 0, and the next
  // check answers true.
  for (int i = ScreenNumber(); i > 0 && screens.rem > 0; --i) xcb_screen_next(&screens);
  if (screens.rem == 0) return true;
  const xcb_screen_t* screen = screens.data;
  // The default visual's class: Qt's backing store has image formats for true and direct
  // colour of 16, 24, 30 and 32 bits only.
  bool true_colour = false;
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
    // The root visual is listed under the root depth; if it is not found there, true_colour stays
    // false.
    if (d.data->depth != screen->root_depth) continue;
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual)
        true_colour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    }
  }
  // Both conditions count: true colour at 15 bits is refused too.
  if (true_colour && screen->root_depth >= 16) return true;
  std::fprintf(stderr,
               "vuzurivov: the display has %d-bit colour, which the toolkit cannot draw on; "
               "start the X server with 16-bit colour or more (24 is usual)\n",
               screen->root_depth);
  return false;
}
