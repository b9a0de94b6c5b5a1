// The entry under each style the toolkit has here (Fusion, Windows, and Adwaita with its forms
// when Debian's adwaita-qt6 is installed), against the line edit under the same style: the same
// size hints and, with the same texts, caret and selection, the same pixels. ctest runs it at
// scale 1 and 2.
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

#include <memory>

#include "Entry.h"
#include "Graphics.h"
#include "UiTest.h"

namespace {

// The styles to compare under: those of the table that this machine has.
QStringList Styles() {
  QStringList styles;
  const QStringList here = QStyleFactory::keys();
  for (const char* name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark", "Adwaita-HighContrast",
                           "Adwaita-HighContrastInverse"}) {
    for (const QString& key : here)
      if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) styles << key;
  }
  return styles;
}

struct Shown {
  QImage image;
  QSize hint, minimum;
};

template <class Field>
Shown Show(QStyle* style, const QString& text, int cursor, int selected, int width) {
  QWidget window;
  window.setStyle(style);
  window.setGeometry(100, 100, width + 20, 60);
  auto* field = new Field;
  field->setParent(&window);
  field->setStyle(style);
  field->setFont(ToQFont(TFont{}));
  field->setGeometry(10, 10, width, field->sizeHint().height());
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return {};
  field->setFocus(Qt::OtherFocusReason);
  field->setText(text);
  if (selected != 0) {
    field->setSelection(cursor, selected);
  } else {
    field->setCursorPosition(cursor);
  }
  QCoreApplication::processEvents();
  return {field->grab().toImage().convertToFormat(QImage::Format_RGB32), field->sizeHint(),
          field->minimumSizeHint()};
}

}  // namespace

class EntryStylesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QGuiApplication::styleHints()->setCursorFlashTime(0); }

  void sameAsLineEdit_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("width");
    for (const QString& style : Styles()) {
      QTest::addRow("%s, empty", qPrintable(style)) << style << QString() << 0 << 0 << 60;
      QTest::addRow("%s, digits", qPrintable(style)) << style << QString("12,5") << 2 << 0 << 60;
      QTest::addRow("%s, selection", qPrintable(style)) << style << QString::fromUtf8("3 Ом") << 0 << 3 << 60;
      QTest::addRow("%s, past the right edge", qPrintable(style))
          << style << QString("1.79769313486232E308") << 20 << 0 << 60;
      QTest::addRow("%s, scrolled back to the start", qPrintable(style))
          << style << QString("1.79769313486232E308") << 0 << 0 << 60;
      QTest::addRow("%s, wide", qPrintable(style)) << style << QString::fromUtf8("ввод ab") << 4 << -2 << 140;
    }
  }
  void sameAsLineEdit() {
    QFETCH(QString, style);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    QFETCH(int, width);
    const std::unique_ptr<QStyle> chosen(QStyleFactory::create(style));
    QVERIFY(chosen != nullptr);
    const Shown stock = Show<QLineEdit>(chosen.get(), text, cursor, selected, width);
    const Shown ours = Show<Entry>(chosen.get(), text, cursor, selected, width);
    QVERIFY(!stock.image.isNull());
    QCOMPARE(ours.hint, stock.hint);
    QCOMPARE(ours.minimum, stock.minimum);
    QCOMPARE(ours.image.size(), stock.image.size());
    if (ours.image != stock.image) {
      const QString name = QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
      stock.image.save(QDir::temp().filePath("entry-style-stock-" + name + ".png"));
      ours.image.save(QDir::temp().filePath("entry-style-ours-" + name + ".png"));
      int differing = 0;
      for (int y = 0; y < ours.image.height(); ++y)
        for (int x = 0; x < ours.image.width(); ++x) differing += ours.image.pixel(x, y) != stock.image.pixel(x, y);
      QFAIL(qPrintable(QString("%1 pixels differ (entry-style-*-%2.png in the temp folder)").arg(differing).arg(name)));
    }
  }
};

VUZ_UI_TEST_MAIN(EntryStylesTest)
#include "test_entry_styles.moc"
