// A small X11 selection owner for the paste tests: owns CLIPBOARD and PRIMARY and offers text
// (TARGETS, UTF8_STRING) in an incremental transfer (INCR) that announces SIZE bytes (or
// ANNOUNCED).
//
//   selection_owner MODE[:ANNOUNCED] SIZE LOG
//
//   stall   announces SIZE and never sends a byte
//   serve   sends SIZE bytes ('a' to 'z' over and over) in pieces of 64 KiB
//   flood   the same in pieces of 4 MiB, as fast as the requestor takes them
//   trickle the same in pieces of 64 KiB, each 20 ms after it was asked for
//   small   the SIZE bytes at once, with no incremental transfer
//   silent  never answers a request for UTF8_STRING (TARGETS it answers)
//
// Each requestor is served on its own (a requestor that goes away ends its transfer). Appends a
// line to LOG whenever a requestor starts a transfer ("started", by deleting the INCR property)
// and finishes one ("finished"), and for each error the server reports ("error"); prints "ready"
// once it owns both selections.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

xcb_connection_t* connection;

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) std::exit(1);
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

void Log(const char* path, const char* line) {
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

struct Transfer {
  std::uint64_t sent = 0;
  bool started = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: selection_owner stall|serve|silent SIZE LOG\n");
    return 2;
  }
  // MODE:N announces N bytes in place of SIZE.
  std::string mode = argv[1];
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10);
  std::uint64_t announce = size;
  if (const std::size_t colon = mode.find(':'); colon != std::string::npos) {
    announce = std::strtoull(mode.c_str() + colon + 1, nullptr, 10);
    mode.resize(colon);
  }
  const char* log = argv[3];
  int screen_number = 0;
  connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection) != 0) return 1;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = screen_number; i > 0 && screens.rem > 0; --i) xcb_screen_next(&screens);
  const xcb_window_t window = xcb_generate_id(connection);
  // A property change of our own gives the time to own the selections at.
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t clipboard = Atom("CLIPBOARD"), targets = Atom("TARGETS"),
                   utf8 = Atom("UTF8_STRING"), incr = Atom("INCR");
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, 0, nullptr);
  xcb_flush(connection);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  while (time == XCB_CURRENT_TIME) {
    xcb_generic_event_t* e = xcb_wait_for_event(connection);
    if (e == nullptr) return 1;
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
      time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
    std::free(e);
  }
  for (xcb_atom_t selection : {clipboard, xcb_atom_t{XCB_ATOM_PRIMARY}}) {
    xcb_set_selection_owner(connection, window, selection, time);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (owner == nullptr || owner->owner != window) return 1;
    std::free(owner);
  }
  std::printf("ready\n");
  std::fflush(stdout);

  const std::uint32_t piece_size = mode == "flood"   ? 4u << 20
                                   : mode == "small" ? static_cast<std::uint32_t>(size)
                                                     : 64u << 10;
  std::vector<char> piece(piece_size + 26);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + i % 26);
  std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
  while (xcb_generic_event_t* e = xcb_wait_for_event(connection)) {
    const int type = e->response_type & 0x7f;
    if (e->response_type == 0) Log(log, "error");  // as a window gone while it is written to
    if (type == XCB_SELECTION_CLEAR) return 0;
    if (type == XCB_SELECTION_REQUEST) {
      const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = r->time;
      notify.requestor = r->requestor;
      notify.selection = r->selection;
      notify.target = r->target;
      notify.property = r->property == XCB_NONE ? r->target : r->property;
      bool answer = true;
      if (r->target == targets) {
        const xcb_atom_t offered[] = {targets, utf8};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property,
                            XCB_ATOM_ATOM, 32, 2, offered);
      } else if (r->target == utf8 && mode == "silent") {
        answer = false;
      } else if (r->target == utf8 && mode == "small") {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property, utf8,
                            8, piece_size, piece.data());
      } else if (r->target == utf8) {
        const std::uint32_t announced = static_cast<std::uint32_t>(announce);
        const std::uint32_t watch =
            XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, r->requestor, XCB_CW_EVENT_MASK, &watch);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property, incr,
                            32, 1, &announced);
        transfers[{r->requestor, notify.property}] = Transfer{};
      } else {
        notify.property = XCB_NONE;
      }
      if (answer)
        xcb_send_event(connection, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
      xcb_flush(connection);
    } else if (type == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
      auto t = transfers.find({p->window, p->atom});
      if (t != transfers.end() && p->state == XCB_PROPERTY_DELETE) {
        if (!t->second.started) Log(log, "started");
        t->second.started = true;
        if (mode == "trickle") usleep(20000);
        if (mode == "serve" || mode == "flood" || mode == "trickle") {
          const std::uint64_t left = size - t->second.sent;
          const auto n = static_cast<std::uint32_t>(left < piece_size ? left : piece_size);
          xcb_change_property(connection, XCB_PROP_MODE_REPLACE, p->window, p->atom, utf8, 8, n,
                              piece.data() + t->second.sent % 26);
          t->second.sent += n;
          if (n == 0) {
            Log(log, "finished");
            transfers.erase(t);
          }
          xcb_flush(connection);
        }
      }
    } else if (type == XCB_DESTROY_NOTIFY) {
      const xcb_window_t gone = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
      for (auto t = transfers.begin(); t != transfers.end();)
        t = t->first.first == gone ? transfers.erase(t) : ++t;
    }
    std::free(e);
  }
  return 0;
}
