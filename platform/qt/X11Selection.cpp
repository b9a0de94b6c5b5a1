#include "X11Selection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include <QApplication>
#include <QGuiApplication>

namespace {

// The size from which a transfer is refused, announced or read. The toolkit keeps the announced
// size, its offsets and its buffer's growth in ints: it reserves the announced size and a byte
// more for a terminator (no longer in an int from 2^31 - 1), and where the size was not announced
// (or was too small) it grows the buffer as the pieces come to the offset, the piece (up to a
// request's 16 MiB) and a margin, and writes past it once that sum passes 2^31 - 1. Refused from
// 16 MiB below 2^31, none of these sums passes it. The entry takes 2^30 characters; of the texts
// it could hold whole, only those of more than 2^31 - 2^24 bytes of UTF-8 (of 7 * 10^8 characters
// and more, nearly all outside ASCII) are lost, and the toolkit would read at most 16 MiB more.
constexpr std::uint64_t kRefusedFrom = (std::uint64_t{1} << 31) - (std::uint64_t{1} << 24);

// How long the owner may take to answer, and between two pieces of its transfer; and how long the
// whole check may take. A transfer found too large is still read out to its end within that
// time, for owners that serve one requestor at a time and would wait for ever for the rest to be
// taken (as xclip does, which announces no size: 2 GiB of it are read before the size is known,
// its 3 GB in about a second).
constexpr std::chrono::milliseconds kPatience{1000};
constexpr std::chrono::milliseconds kLongest{3000};

using Clock = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

enum class Verdict { kFetch, kRefuse };

// Our connection to the toolkit's X server, opened at the first check and kept; a broken one is
// opened again at the next.
class Link {
 public:
  ~Link() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  Verdict Check(QClipboard::Mode mode) {
    if (!Open()) return Verdict::kFetch;
    const xcb_atom_t selection =
        mode == QClipboard::Selection ? xcb_atom_t{XCB_ATOM_PRIMARY} : clipboard_;
    auto owner = Own(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    if (owner == nullptr || owner->owner == XCB_NONE ||
        !SameOwnerForToolkit(selection, owner->owner))
      return Verdict::kFetch;

    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_convert_selection(connection_, window, selection, utf8_, property_, XCB_CURRENT_TIME);
    const Verdict verdict = Transfer(window, selection);
    // Gone with its window, a transfer left unread ends for owners that watch the requestor.
    xcb_destroy_window(connection_, window);
    xcb_flush(connection_);
    return verdict;
  }

 private:
  bool Open() {
    if (connection_ != nullptr && xcb_connection_has_error(connection_) == 0) return true;
    if (connection_ != nullptr) Close();
    int screen_number = 0;
    connection_ = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection_) != 0) return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = screen_number; i > 0 && screens.rem > 0; --i) xcb_screen_next(&screens);
    if (screens.rem == 0) return Close();
    root_ = screens.data->root;
    const char* names[] = {"CLIPBOARD", "UTF8_STRING", "INCR", "_VUZ_SELECTION_SIZE"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
      cookies[i] = xcb_intern_atom(connection_, 0,
                                   static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t* atoms[] = {&clipboard_, &utf8_, &incr_, &property_};
    bool all = true;
    for (std::size_t i = 0; i < std::size(names); ++i) {
      auto reply = Own(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
      all = all && reply != nullptr;
      if (reply != nullptr) *atoms[i] = reply->atom;
    }
    return all || Close();
  }

  bool Close() {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return false;
  }

  // Whether the toolkit sees the same owner: our connection goes to $DISPLAY, the toolkit's may
  // have been given another server (-display); there, nothing is checked.
  bool SameOwnerForToolkit(xcb_atom_t selection, xcb_window_t owner) const {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* toolkit = x11 != nullptr ? x11->connection() : nullptr;
    if (toolkit == nullptr) return false;
    auto theirs = Own(xcb_get_selection_owner_reply(
        toolkit, xcb_get_selection_owner(toolkit, selection), nullptr));
    return theirs != nullptr && theirs->owner == owner;
  }

  // The owner's answer to the conversion into `window`'s property, and its transfer read out
  // when it is an incremental one.
  Verdict Transfer(xcb_window_t window, xcb_atom_t selection) {
    const Clock::time_point last = Clock::now() + kLongest;
    const auto next = [] { return Clock::now() + kPatience; };
    auto answer = WaitFor(next(), [&](const xcb_generic_event_t* e) {
      const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
      return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY && n->requestor == window &&
             n->selection == selection;
    });
    if (answer == nullptr) return Verdict::kRefuse;  // no answer: the toolkit would wait in vain
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_NONE)
      return Verdict::kFetch;  // no UTF-8 text: the toolkit asks for its other forms
    auto head = Own(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    if (head == nullptr) return Verdict::kFetch;
    if (head->type != incr_) {
      xcb_delete_property(connection_, window, property_);
      return Verdict::kFetch;  // the whole text in one property: as large as a request, no more
    }
    // The INCR property's value is a lower bound of the size in bytes (some owners give none).
    if (head->format == 32 && xcb_get_property_value_length(head.get()) >= 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(head.get())) >= kRefusedFrom)
      return Verdict::kRefuse;  // left unread: the owner's transfer never starts
    // Deleting the property asks for each piece; an empty piece ends the transfer. Past the size
    // the toolkit can take, the rest is still read (not looked at) until the end or the time is up.
    std::uint64_t received = 0;
    xcb_delete_property(connection_, window, property_);
    for (;;) {
      auto piece = WaitFor(next(), [&](const xcb_generic_event_t* e) {
        const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && n->window == window &&
               n->atom == property_ && n->state == XCB_PROPERTY_NEW_VALUE;
      });
      if (piece == nullptr) return Verdict::kRefuse;  // stalled, or too slow to finish in time
      auto length = Own(xcb_get_property_reply(
          connection_,
          xcb_get_property(connection_, 0, window, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
          nullptr));
      if (length == nullptr) return Verdict::kRefuse;
      received += length->bytes_after;
      // Out of time: this piece is left, so that the owner does not write its next one into a
      // window that is gone (xclip ends on that error). A piece asked for has its full second.
      if (length->bytes_after != 0 && Clock::now() + kPatience >= last) return Verdict::kRefuse;
      xcb_delete_property(connection_, window, property_);
      if (length->bytes_after == 0)
        return received < kRefusedFrom ? Verdict::kFetch : Verdict::kRefuse;
    }
  }

  // The first event that `matches`, or none by the deadline (or on a broken connection). Events
  // that do not match are ours from earlier checks, and dropped.
  template <typename Matches>
  Reply<xcb_generic_event_t> WaitFor(Clock::time_point deadline, Matches matches) {
    for (;;) {
      xcb_flush(connection_);
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if (matches(e)) return Own(e);
        std::free(e);
      }
      if (xcb_connection_has_error(connection_) != 0) return Own<xcb_generic_event_t>(nullptr);
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Own<xcb_generic_event_t>(nullptr);
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t clipboard_ = XCB_NONE, utf8_ = XCB_NONE, incr_ = XCB_NONE, property_ = XCB_NONE;
};

}  // namespace

bool SelectionTextFetchable(QClipboard::Mode mode) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (mode == QClipboard::Clipboard ? clipboard->ownsClipboard()
                                    : mode != QClipboard::Selection || clipboard->ownsSelection())
    return true;
  static Link link;
  return link.Check(mode) == Verdict::kFetch;
}

QString SelectionText(QClipboard::Mode mode) {
  if (SelectionTextFetchable(mode)) return QGuiApplication::clipboard()->text(mode);
  QApplication::beep();
  return QString();
}
