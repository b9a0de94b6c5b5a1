// One window with one text field for tests/ui/orca-compare: the layer's entry or the toolkit's
// line edit, of the same geometry, font, accessible name and starting text (the caret at its
// end), with the focus in it.
//
//   orca_field entry|lineedit [TEXT]
//   orca_field --qt-version            (the toolkit's version it runs with)
//
// Marks for the screen reader's driver: once the field has the focus, and after each key other
// than a modifier has been handled by the field (at its press), the accessible description
// of a widget of one pixel beside it becomes "sync N" (N counting from 0): an event that
// reaches the reader after every event the key caused, about an object the reader does not
// present.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "Accessible.h"
#include "Entry.h"
#include "Graphics.h"

namespace {

class Marks : public QObject {
 public:
  explicit Marks(QWidget* marker) : marker_(marker) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && !focused_) {
      focused_ = true;
      Mark();
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat() && !IsModifier(key->key())) Mark();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static bool IsModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
           key == Qt::Key_Super_R;
  }
  // After what the event in hand still causes.
  void Mark() {
    const int n = count_++;
    QTimer::singleShot(0, marker_, [this, n] {
      marker_->setAccessibleDescription(QStringLiteral("sync %1").arg(n));
    });
  }

  QWidget* marker_;
  bool focused_ = false;
  int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--qt-version") == 0) {
    std::printf("%s\n", qVersion());
    return 0;
  }
  QApplication app(argc, argv);
  InstallAccessibility();  // as the application object installs it, before the entry is made
  const bool entry = argc >= 2 && std::strcmp(argv[1], "entry") == 0;
  if (argc < 2 || (!entry && std::strcmp(argv[1], "lineedit") != 0)) {
    std::fprintf(stderr, "usage: orca_field entry|lineedit [TEXT]\n");
    return 2;
  }
  const QString text = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();

  QWidget window;
  window.setWindowTitle(QStringLiteral("Поле"));
  window.setGeometry(100, 100, 320, 41);
  QWidget* field = nullptr;
  if (entry) {
    auto* ours = new Entry(&window);
    ours->setText(text);
    field = ours;
  } else {
    auto* stock = new QLineEdit(&window);
    stock->setText(text);
    field = stock;
  }
  field->setAccessibleName(QStringLiteral("Сопротивление"));
  field->setGeometry(10, 10, 300, 21);
  field->setFont(ToQFont(TFont{}));
  auto* marker = new QWidget(&window);
  marker->setGeometry(319, 40, 1, 1);
  Marks marks(marker);
  field->installEventFilter(&marks);
  window.show();
  field->setFocus();
  return app.exec();
}
