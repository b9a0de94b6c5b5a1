#include "AtSpiGuard.h"

#include <dlfcn.h>

#include <algorithm>
#include <iterator>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QRect>

#include "Entry.h"
#include "X11Selection.h"

namespace {

// Where the toolkit's bridge serves every accessible object (the path and its subpaths), on the
// connection it names so.
const char kBridgeConnection[] = "a11y";
const char kObjects[] = "/org/a11y/atspi/accessible";
const char kText[] = "org.a11y.atspi.Text";
const char kEditableText[] = "org.a11y.atspi.EditableText";

// AT-SPI's coordinate types.
constexpr uint kWindowCoordinates = 1;
constexpr uint kParentCoordinates = 2;

class Guard : public QDBusVirtualObject {
 public:
  // Lives as long as the bridge it guards.
  explicit Guard(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

  QString introspect(const QString& path) const override {
    return bridge_ != nullptr ? bridge_->introspect(path) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (bridge_ == nullptr) return false;
    if (message.type() == QDBusMessage::MethodCallMessage &&
        message.interface() == QLatin1String(kText)) {
      QAccessibleInterface* object = ObjectAt(message.path());
      QAccessibleTextInterface* text = object != nullptr ? object->textInterface() : nullptr;
      const QList<QVariant> args = message.arguments();
      if (text != nullptr && message.member() == QLatin1String("GetRangeExtents") &&
          args.size() == 3) {
        const QRect r =
            RangeExtents(object, text, args.at(0).toInt(), args.at(1).toInt(), args.at(2).toUInt());
        connection.send(message.createReply(QList<QVariant>{r.x(), r.y(), r.width(), r.height()}));
        return true;
      }
      if (text != nullptr && message.member() == QLatin1String("GetCharacterAtOffset") &&
          args.size() == 1 && args.at(0).toInt() < 0) {
        connection.send(message.createReply(QVariant(0)));
        return true;
      }
      if (text != nullptr && message.member() == QLatin1String("GetStringAtOffset") &&
          args.size() == 2)
        return StringAtOffset(message, connection, text, args.at(0).toInt(), args.at(1).toUInt());
    }
    // The bridge pastes the clipboard's text, asked of the toolkit: refused as the entry's own
    // paste.
    if (message.type() == QDBusMessage::MethodCallMessage &&
        message.interface() == QLatin1String(kEditableText) &&
        message.member() == QLatin1String("PasteText") &&
        !SelectionTextFetchable(QClipboard::Clipboard)) {
      connection.send(message.createReply(QVariant(false)));
      return true;
    }
    return bridge_->handleMessage(message, connection);
  }

 private:
  // The object of a path as the bridge names it: the prefix and the object's id.
  static QAccessibleInterface* ObjectAt(const QString& path) {
    const QString prefix = QLatin1String(kObjects) + QLatin1Char('/');
    if (!path.startsWith(prefix)) return nullptr;
    bool number = false;
    const QAccessible::Id id = QStringView(path).mid(prefix.size()).toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
  }

  // The bridge's answer: the rectangles of the characters from `start` to `end` (-1: the count)
  // joined, the end's own included, nothing when the end does not come after the start; only
  // those offsets that have a rectangle are asked for.
  static QRect RangeExtents(QAccessibleInterface* object, QAccessibleTextInterface* text, int start,
                            int end, uint coordinates) {
    if (end == -1) end = text->characterCount();
    if (end <= start) return QRect();
    int first = 0, last = text->characterCount() - 1;
    if (auto* entry = dynamic_cast<Entry*>(object->object())) {
      first = entry->layoutStart();
      last = first + entry->layoutLength() - 1;
    }
    QRect joined;
    for (int i = std::max(start, first); i <= std::min(end, last); ++i)
      joined |= text->characterRect(i);
    QAccessibleInterface* origin = nullptr;
    if (coordinates == kWindowCoordinates) {
      for (QAccessibleInterface* up = object; up != nullptr && origin == nullptr; up = up->parent())
        if (up->role() == QAccessible::Window || up->role() == QAccessible::Dialog) origin = up;
    } else if (coordinates == kParentCoordinates) {
      origin = object->parent();
    }
    return origin != nullptr ? joined.translated(-origin->rect().topLeft()) : joined;
  }

  // AT-SPI's granularities: character, word, sentence, line, paragraph.
  static bool StringAtOffset(const QDBusMessage& message, const QDBusConnection& connection,
                             QAccessibleTextInterface* text, int offset, uint granularity) {
    static constexpr QAccessible::TextBoundaryType kTypes[] = {
        QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::LineBoundary, QAccessible::ParagraphBoundary};
    if (granularity >= std::size(kTypes)) {
      connection.send(
          message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("unknown granularity")));
      return true;
    }
    int start = -1, end = -1;
    const QString found =
        offset >= 0 ? text->textAtOffset(offset, kTypes[granularity], &start, &end) : QString();
    connection.send(message.createReply(QList<QVariant>{found, start, end}));
    return true;
  }

  QPointer<QDBusVirtualObject> bridge_;
};

// The messages the bridge's connection holds, read and not yet freed, before libdbus stops
// reading until they are freed: what the accessibility bus itself queues for a connection.
constexpr long kMaxReceived = 1000000000;

// libdbus stops reading a connection whose received messages pass its limit (63 MiB unless set)
// and starts again when they are freed; the toolkit frees the bridge's in the main thread, from
// where its connection cannot turn reading on again ("Socket notifiers cannot be enabled or
// disabled from another thread"): after one text of 7x10^7 characters set by a screen reader,
// the bridge never heard the bus again. The limit raised through the connection's libdbus handle
// (libdbus is loaded with the toolkit's D-Bus module; its function is looked up, not linked).
void LetLargeMessagesIn(const QDBusConnection& bus) {
  using SetMaxReceived = void (*)(void*, long);
  static const auto set_max_received = reinterpret_cast<SetMaxReceived>(
      dlsym(RTLD_DEFAULT, "dbus_connection_set_max_received_size"));
  if (set_max_received != nullptr && bus.internalPointer() != nullptr)
    set_max_received(bus.internalPointer(), kMaxReceived);
}

// The guard in the bridge's place, the bridge behind it; nothing when the bridge does not serve
// the bus (yet), or the guard is there already.
void PutGuardInFront() {
  QDBusConnection bus{QString::fromLatin1(kBridgeConnection)};
  if (!bus.isConnected()) return;
  LetLargeMessagesIn(bus);
  QObject* registered = bus.objectRegisteredAt(QLatin1String(kObjects));
  auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
  if (bridge == nullptr || dynamic_cast<Guard*>(bridge) != nullptr) return;
  auto* guard = new Guard(bridge);
  bus.unregisterObject(QLatin1String(kObjects));
  if (!bus.registerVirtualObject(QLatin1String(kObjects), guard, QDBusConnection::SubPath)) {
    bus.registerVirtualObject(QLatin1String(kObjects), bridge, QDBusConnection::SubPath);
    delete guard;
  }
}

// The bridge registers itself on the bus right after it turns active: the guard follows from the
// event loop.
class Activation : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active)
      QMetaObject::invokeMethod(QCoreApplication::instance(), &PutGuardInFront,
                                Qt::QueuedConnection);
  }
};

}  // namespace

void InstallAtSpiGuard() {
  static Activation observer;  // outlives the toolkit's list of observers, made after it
  static const bool installed = [] {
    QAccessible::installActivationObserver(&observer);
    if (QAccessible::isActive()) observer.accessibilityActiveChanged(true);
    return true;
  }();
  (void)installed;
}
