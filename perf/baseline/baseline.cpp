// The baseline for the start-up figures: a bare Qt 6 window with as many widgets of each kind
// as the program's window (3 line edits, 1 group box with 2 radio buttons, 2 push buttons) and
// its 31 drawn elements as plain widgets, at the same places, with no logic at all.
// Built a second time as vuz_perf_stock_entry (VUZ_UNLIMITED_ENTRIES), whose line edits take
// texts of any length: the stock entries beside the program's in perf/entry-speed.
#include <limits>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

struct Box {
  int left, top, width, height;
};

// The rectangles of the 14 labels and 17 shapes.
constexpr Box kDrawn[] = {
    {16, 8, 386, 13},   {248, 80, 41, 2},   {288, 56, 2, 57},   {288, 56, 89, 2},
    {288, 112, 89, 2},  {376, 56, 2, 57},   {376, 80, 49, 2},   {304, 48, 57, 33},
    {304, 96, 57, 33},  {512, 8, 177, 265}, {528, 16, 145, 73}, {538, 104, 127, 89},
    {596, 104, 9, 89},  {536, 216, 25, 25}, {568, 216, 25, 25}, {312, 56, 41, 17},
    {315, 104, 37, 17}, {248, 200, 177, 2}, {272, 184, 57, 33}, {344, 184, 57, 33},
    {280, 192, 41, 17}, {355, 192, 37, 17}, {224, 24, 72, 13},  {232, 152, 95, 13},
    {32, 64, 19, 20},   {32, 96, 29, 20},   {32, 128, 29, 20},  {120, 64, 30, 13},
    {120, 104, 16, 13}, {120, 136, 16, 13}, {536, 24, 129, 57},
};
static_assert(std::size(kDrawn) == 31);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Vuzurivov"));
  window.setGeometry(192, 114, 713, 319);

  for (const Box& b : kDrawn) (new QWidget(&window))->setGeometry(b.left, b.top, b.width, b.height);

  auto* edit1 = new QLineEdit(&window);
  edit1->setGeometry(64, 64, 49, 21);
  auto* group = new QGroupBox(QStringLiteral("Тип соединения"), &window);
  group->setGeometry(32, 184, 137, 65);
  auto* radio1 = new QRadioButton(QStringLiteral("последовательное"), group);
  radio1->setGeometry(8, 16, 113, 17);
  radio1->setChecked(true);
  (new QRadioButton(QStringLiteral("параллельное"), group))->setGeometry(8, 32, 113, 25);
  (new QLineEdit(&window))->setGeometry(64, 96, 49, 21);
  auto* button1 = new QPushButton(QStringLiteral("считать"), &window);
  button1->setGeometry(608, 208, 73, 25);
  button1->setDefault(true);
  (new QLineEdit(&window))->setGeometry(64, 128, 49, 21);
  (new QPushButton(QStringLiteral("Выход"), &window))->setGeometry(608, 240, 73, 25);

#ifdef VUZ_UNLIMITED_ENTRIES
  for (QLineEdit* edit : window.findChildren<QLineEdit*>())
    edit->setMaxLength(std::numeric_limits<int>::max());
#endif

  // Shown and activated as a desktop shows a new window, with the focus in the first entry.
  window.show();
  window.activateWindow();
  edit1->setFocus();
  return app.exec();
}
