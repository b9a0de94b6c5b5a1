// Pixel probes of the rendered window, the fonts, and the scaling of the layout.
#include <cstdio>

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include "UiTest.h"
#include "Unit1.h"

namespace {

// Role colours distinct from each other and from every fixed colour, so that a probe tells
// which one was painted.
const QColor kWindow(224, 224, 208);
// Background of Label3 to Label6, which lie in white boxes. It has to differ from white, or the
// probes could not find the edges of these labels.
const QColor kBase(240, 248, 255);
// The caption checks look for pixels with little red and clearly more blue than red. A new text
// colour has to keep that property, or their thresholds must change with it.
const QColor kWindowText(0, 0, 128);
// This and kDark are the two lines of the etched group frame, probed one pixel apart.
const QColor kLight(255, 255, 250);
const QColor kDark(96, 96, 80);

// Expected in the drawn shapes whatever the palette says; initTestCase() does not set them.
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kSilver(192, 192, 192), kGray(128, 128, 128),
    kRed(255, 0, 0), kSkyBlue(166, 202, 240);

// The title line in DejaVu Sans Condensed at 11 pixels.
constexpr int kTitleWidth = 395;

// Comparing texts instead of numbers makes a failed probe print its red, green and blue values.
// Alpha is left out of the comparison.
QString Describe(QRgb rgb) {
  return QString("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

// Repaints at once, so a caption changed just before is in the picture. The image is that of the
// client widget with its children, so its pixel coordinates are those of the layout.
QImage Render() {
  Form1->ClientWidget()->repaint();
  return Form1->ClientWidget()->grab().toImage();
}

// True when some pixel of `area` in `image` differs from `background`.
bool HasInk(const QImage& image, const QRect& area, const QColor& background) {
  // QRect's bottom() and right() are the last row and column inside it, hence "<=": QRect(655, 24,
  // 10, 57) covers columns 655 to 664. The area must lie within the image, as QImage::pixel is
  // undefined outside it.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != background.rgb()) return true;
  return false;
}

}  // namespace

// The palette is set once, and then each data row gets a newly created Form1 that is destroyed
// afterwards. Tests may therefore change captions and bounds without restoring them.
class PaintTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QPalette palette = QApplication::palette();
    // Both groups get the same colours, so the result does not depend on whether the window has
    // the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Window, kWindow);
      palette.setColor(group, QPalette::Base, kBase);
      palette.setColor(group, QPalette::WindowText, kWindowText);
      palette.setColor(group, QPalette::Light, kLight);
      palette.setColor(group, QPalette::Dark, kDark);
    }
    // Set for the whole application before init() creates the first form.
    QApplication::setPalette(palette);
  }

  // A failed check here makes QTest skip the test function, so the tests use Form1 without
  // checking it for null.
  void init() { QVERIFY(ShowForm1()); }

  void cleanup() { DestroyForm1(); }

  // Most edges are pinned by neighbouring probes, one on the painted pixel and one just beside it,
  // so a shift by a single pixel fails.
  void probes_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    auto row = [](const char* name, int x, int y, const QColor& colour) {
      QTest::newRow(name) << QPoint(x, y) << colour;
    };
    row("form background", 5, 5, kWindow);
    row("form background below the controls", 700, 300, kWindow);
    // Parallel circuit.
    row("lead-in wire, upper row", 260, 80, kBlack);
    row("lead-in wire, lower row", 260, 81, kBlack);
    // Background in rows 79 and 82 with black in 80 and 81 makes the wire exactly two pixels
    // thick.
    row("above the lead-in wire", 260, 79, kWindow);
    row("below the lead-in wire", 260, 82, kWindow);
    row("left junction bar, left column", 288, 90, kBlack);
    row("left junction bar, right column", 289, 90, kBlack);
    row("left of the junction bar", 287, 90, kWindow);
    row("right of the junction bar", 290, 90, kWindow);
    row("upper branch wire outside its box", 296, 57, kBlack);
    // Depends on the painting order: the wire shows at x 296, but past the box's outline at x 304
    // the white box must cover it.
    row("upper branch wire hidden in its box", 306, 56, kWhite);
    row("lower branch wire hidden in its box", 306, 112, kWhite);
    row("lower branch wire outside its box", 296, 113, kBlack);
    row("right junction bar, left column", 376, 90, kBlack);
    row("right junction bar, right column", 377, 90, kBlack);
    row("right of the right junction bar", 378, 90, kWindow);
    row("lead-out wire", 420, 81, kBlack);
    // The outline is one pixel wide: black in columns 304 and 360, white already in 305 and 359.
    row("upper box, left outline", 304, 60, kBlack);
    row("upper box, inside the left outline", 305, 60, kWhite);
    row("upper box, right outline", 360, 60, kBlack);
    row("upper box, inside the right outline", 359, 60, kWhite);
    row("upper box, top outline", 330, 48, kBlack);
    row("upper box, bottom outline", 330, 80, kBlack);
    row("upper box, inside the bottom outline", 330, 79, kWhite);
    row("lower box, inside", 306, 98, kWhite);
    // With white found at x 311 and 353, the label fills columns 312 to 352, 41 pixels.
    row("Label3, top left", 312, 56, kBase);
    row("Label3, bottom right", 352, 72, kBase);
    row("left of Label3", 311, 60, kWhite);
    row("right of Label3", 353, 60, kWhite);
    row("Label4", 320, 110, kBase);
    row("left of Label4", 314, 110, kWhite);
    // Series circuit.
    row("series wire", 260, 201, kBlack);
    row("below the series wire", 260, 202, kWindow);
    // Here too the box covers the wire, which comes into view again between the two boxes.
    row("series wire hidden in the left box", 275, 200, kWhite);
    row("series wire between the boxes", 336, 200, kBlack);
    row("right box, right outline", 400, 190, kBlack);
    row("right box, inside", 398, 188, kWhite);
    row("right box, below its bottom outline", 370, 217, kWindow);
    row("Label5", 300, 205, kBase);
    row("Label6", 370, 205, kBase);
    // Ammeter.
    row("body", 515, 150, kSilver);
    row("body, left outline", 512, 150, kBlack);
    row("body, right outline", 688, 150, kBlack);
    row("right of the body", 689, 150, kWindow);
    row("display frame", 530, 18, kWhite);
    row("display frame, outline", 528, 50, kBlack);
    // The corners (536, 24) and (664, 80) span 129 by 57 pixels, the size scaledLayout expects for
    // Label2.
    row("display, top left", 536, 24, kSkyBlue);
    row("display, bottom right", 664, 80, kSkyBlue);
    row("frame left of the display", 535, 50, kWhite);
    row("frame right of the display", 665, 50, kWhite);
    row("frame below the display", 600, 81, kWhite);
    // The four corners keep the colour of the body because the dial is a circle inside an oblong.
    row("dial bounds, top left corner", 538, 104, kSilver);
    row("dial bounds, top right corner", 664, 104, kSilver);
    row("dial bounds, bottom left corner", 538, 192, kSilver);
    row("dial bounds, bottom right corner", 664, 192, kSilver);
    // The bounds are 127 by 89 pixels and the circle takes the shorter side, centred: (127 - 89) /
    // 2 = 19, so it runs from 538 + 19 = 557 to 645, which is 89 columns.
    row("dial, leftmost outline", 557, 148, kBlack);
    row("left of the dial", 556, 148, kSilver);
    row("dial, rightmost outline", 645, 148, kBlack);
    row("right of the dial", 646, 148, kSilver);
    row("dial, inside", 570, 148, kGray);
    // The needle fills columns 596 to 604 over the full height of the dial, and it must be painted
    // after the dial to be visible.
    row("needle, top left", 596, 104, kBlack);
    row("needle, bottom right", 604, 192, kBlack);
    row("needle over the dial's middle", 600, 148, kBlack);
    row("dial left of the needle", 595, 130, kGray);
    row("dial right of the needle", 605, 130, kGray);
    row("red terminal", 548, 228, kRed);
    row("red terminal, outline", 536, 228, kRed);
    // The circle touches its bounds at (536, 228) but leaves this corner to the body.
    row("red terminal, corner of its bounds", 536, 216, kSilver);
    row("black terminal", 580, 228, kBlack);
    row("black terminal, corner of its bounds", 568, 216, kSilver);
    row("between the terminals", 564, 228, kSilver);
    // Group box: the frame's top edge 5 pixels below the group's top, etched.
    row("group frame, top edge", 32 + 120, 184 + 5, kDark);
    row("group frame, top edge highlight", 32 + 120, 184 + 6, kLight);
    row("group frame, left edge", 32, 220, kDark);
    row("group frame, left edge highlight", 33, 220, kLight);
    row("group frame, bottom edge highlight", 100, 184 + 64, kLight);
    row("group, above its frame", 32 + 120, 184 + 4, kWindow);
  }
  void probes() {
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QImage image = Render();
    // The offscreen platform draws a frame of 2 pixels: the outer size is 713 by 319.
    QCOMPARE(Form1->Widget()->frameGeometry(), QRect(192, 114, 713, 319));
    // The frame takes 2 pixels on each side: 713 - 4 = 709 and 319 - 4 = 315.
    QCOMPARE(image.size(), QSize(709, 315));
    QCOMPARE(Describe(image.pixel(at)), Describe(colour.rgb()));
  }

  // Looks for the exact text colour, so at least one pixel of the title must be fully inked and
  // not just smoothed.
  void textInRoleColour() {
    const QImage image = Render();
    bool found = false;
    // Rows 8 to 20 are the 13 rows of the title line; both loops stop at the first hit.
    for (int y = 8; y < 21 && !found; ++y)
      for (int x = 16; x < 16 + kTitleWidth && !found; ++x)
        found = image.pixel(x, y) == kWindowText.rgb();
    QVERIFY(found);
    // Column 16 + 395 = 411 is the first one beyond the label.
    QCOMPARE(Describe(image.pixel(16 + kTitleWidth, 12)),
             Describe(kWindow.rgb()));  // right of Label1
  }

  void labelsShowTheirCaptions_data() {
    QTest::addColumn<QString>("label");
    for (const char* name : {"Label1", "Label7", "Label8", "Label9", "Label10", "Label11",
                             "Label12", "Label13", "Label14"})
      QTest::newRow(name) << name;
  }
  void labelsShowTheirCaptions() {
    QFETCH(QString, label);
    auto* target = dynamic_cast<TLabel*>(Form1->FindComponent(label.toStdString()));
    QVERIFY(target != nullptr);
    const QImage image = Render();
    // These labels lie on the form itself, so their bounds can be used as image coordinates.
    const QRect bounds = target->BoundsRect();
    // Text pixels, smoothed towards the background, in the text colour (navy) and not black.
    bool ink = false;
    for (int y = bounds.top(); y <= bounds.bottom() && !ink; ++y)
      for (int x = bounds.left(); x <= bounds.right() && !ink; ++x) {
        const QRgb pixel = image.pixel(x, y);
        // Navy (0, 0, 128) passes with a difference of 128, and so does its half blend with the
        // background, (112, 112, 168), with 56. Black fails with 0, and the background fails on
        // its red of 224.
        ink = qRed(pixel) < 150 && qBlue(pixel) - qRed(pixel) > 40;
      }
    QVERIFY(ink);
    // Auto-sized: the text ends at the label's right edge, on the form's colour.
    QVERIFY(!HasInk(image, QRect(bounds.right() + 1, bounds.top(), 2, bounds.height()), kWindow));
  }

  void captionsFillTheirLabels() {
    Form1->Label2->SetCaption("8");
    Form1->Label5->SetCaption("3 Ом");
    const QImage image = Render();
    // The start of the display at (536, 24), one text line of 28 pixels high.
    QVERIFY(HasInk(image, QRect(536, 24, 20, 28), kSkyBlue));
    QVERIFY(!HasInk(image, QRect(560, 24, 100, 57), kSkyBlue));            // "8" is one glyph wide
    // The remaining 57 - 28 = 29 rows below the first line must be empty, so the digit sits at the
    // top and is not centred.
    QVERIFY(!HasInk(image, QRect(536, 24 + 28, 129, 57 - 28), kSkyBlue));  // one line high
    // Label5 starts at (280, 192); its first 12 columns must hold the digit.
    QVERIFY(HasInk(image, QRect(280, 192, 12, 13), kBase));
  }

  void longTextsAreCutAtTheRightEdge_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("inside");   // the label's last columns
    QTest::addColumn<QRect>("outside");  // the white box right of the label
    QTest::addColumn<QColor>("background");
    // Label2 ends at column 664. The inner strip is columns 655 to 664, and the outer one, 665 to
    // 671, is the white frame beside it.
    QTest::newRow("display") << "Label2" << QString::fromUtf8("1.33333333333333 А")
                             << QRect(655, 24, 10, 57) << QRect(665, 17, 7, 71) << kSkyBlue;
    QTest::newRow("series box") << "Label5" << QString::fromUtf8("1234567890 Ом")
                                << QRect(315, 192, 6, 17) << QRect(321, 185, 7, 31) << kBase;
    // The outer strip ends at column 359, just before the outline at 360, whose black would count
    // as ink.
    QTest::newRow("parallel box") << "Label4" << QString::fromUtf8("1234567890 Ом")
                                  << QRect(346, 104, 6, 17) << QRect(352, 97, 8, 31) << kBase;
  }
  void longTextsAreCutAtTheRightEdge() {
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QRect, inside);
    QFETCH(QRect, outside);
    QFETCH(QColor, background);
    auto* target = dynamic_cast<TLabel*>(Form1->FindComponent(label.toStdString()));
    QVERIFY(target != nullptr);
    target->SetCaption(caption.toStdString());
    // A long caption must not widen these labels: they keep their laid-out widths, unlike the
    // auto-sized ones.
    QCOMPARE(target->BoundsRect().width(), label == "Label2" ? 129 : (label == "Label5" ? 41 : 37));
    const QImage image = Render();
    // Both checks are needed: ink in the last columns proves that the text reaches the edge, and
    // the white strip beyond proves that it is cut there.
    QVERIFY(HasInk(image, inside, background));
    QVERIFY(!HasInk(image, outside, kWhite));
  }

  // The radio buttons keep their stored 113 pixels; the 13-pixel indicator and the small gap
  // leave room for the whole caption. Rendered once as laid out and once four times as wide:
  // the captions must look the same and the wide one must have no ink beyond 113 pixels.
  void radioCaptionsFit_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("последовательное") << "RadioButton1";
    QTest::newRow("параллельное") << "RadioButton2";
  }
  void radioCaptionsFit() {
    QFETCH(QString, control);
    if (ScreenPixelsPerInch() != 96) QSKIP("measured at 96 pixels per inch");
    auto* radio = dynamic_cast<TRadioButton*>(Form1->FindComponent(control.toStdString()));
    QVERIFY(radio != nullptr);
    QWidget* widget = radio->Widget();
    QCOMPARE(widget->width(), 113);
    // The first > 13 check below relies on this width, so a style with another indicator fails
    // here first.
    QCOMPARE(widget->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget), 13);
    // Scans from left to right, so the last column with a hit is the rightmost. Without any text
    // the result is (-1, -1), which fails the check on the first column.
    auto caption_ink = [](const QImage& image) {  // first and last column of navy text
      int first = -1, last = -1;
      for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
          const QRgb pixel = image.pixel(x, y);
          if (qRed(pixel) < 150 && qBlue(pixel) - qRed(pixel) > 40) {
            if (first < 0) first = x;
            last = x;
            // One text pixel is enough for a column, so the rest of it is skipped.
            break;
          }
        }
      return std::pair(first, last);
    };
    // Taken before the bounds change, as the widget is grabbed at its current size.
    const QImage stored = widget->grab().toImage();
    const QRect bounds = radio->BoundsRect();
    // 4 * 113 = 452 pixels, far more than the caption needs, so this picture shows it uncut.
    radio->SetBounds(bounds.left(), bounds.top(), 4 * bounds.width(), bounds.height());
    const QImage wide = widget->grab().toImage();
    radio->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    const auto [first, last] = caption_ink(stored);
    const auto [wide_first, wide_last] = caption_ink(wide);
    qInfo("%s: caption ink from x %d to %d of 113 (%d without the edge)", qPrintable(control),
          first, last, wide_last);
    QVERIFY(first > 13);  // after the indicator
    // The caption starts at the same column in both pictures, which makes their last columns
    // comparable.
    QCOMPARE(first, wide_first);
    QCOMPARE(last, wide_last);  // nothing cut off
    QVERIFY(last < 113);
    // Compares the pixels as well, which catches faint smoothing at the edge that the colour
    // thresholds ignore.
    QCOMPARE(wide.copy(0, 0, 113, wide.height()), stored);
  }

  // QFontInfo describes the font that was actually matched, whereas a QFont would just repeat the
  // family asked for. The families are checked at any resolution, the sizes at 96 pixels per inch.
  void fonts() {
    // The condensed faces themselves, not a family that stands in for them.
    const QFontInfo form(ToQFont(Form1->Font()));
    const QFontInfo display(ToQFont(Form1->Label2->Font()));
    const QFontInfo name(ToQFont(Form1->Label9->Font()));
    QCOMPARE(form.family(), QString("DejaVu Sans Condensed"));
    QCOMPARE(form.styleName(), QString("Condensed"));
    QCOMPARE(display.family(), QString("DejaVu Sans Condensed"));
    QCOMPARE(name.family(), QString("DejaVu Sans Condensed"));
    QCOMPARE(name.styleName(), QString("Condensed Bold"));
    if (ScreenPixelsPerInch() != 96) return;  // the scaled case checks its own heights
    QCOMPARE(Form1->Font().Height, -11);
    // The line is taller than the font's 11 pixels; 13 is also the height of a one-line label such
    // as Label1.
    QCOMPARE(TextHeight(Form1->Font()), 13);
    QCOMPARE(TextHeight(Form1->Label9->Font()), 19);
    QCOMPARE(TextHeight(Form1->Label2->Font()), 28);
    // Auto-sized labels take the size of their text: the title line 395 pixels (386 stored),
    // the heading "последовательное" 98 (95 stored).
    QCOMPARE(Form1->Label1->BoundsRect(), QRect(16, 8, kTitleWidth, 13));
    QCOMPARE(Form1->Label8->BoundsRect(), QRect(232, 152, 98, 13));
    QCOMPARE(Form1->Label9->Height(), 19);
    QCOMPARE(Form1->Label13->Height(), 13);
  }

  // Without DejaVu Sans Condensed the window takes DejaVu Sans, of the same heights, and says
  // so on stderr. Run in a child process whose fontconfig leaves the condensed faces out: by
  // their family, which every fontconfig matches (a glob on the file names no longer hides them
  // from fontconfig 2.15 on); the child reports the families it finds installed.
  void fontFallback() {
    // Removed with its contents when the test returns, after the child has finished.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile conf(dir.filePath("fonts.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The system configuration is included first, so the other fonts stay available and just the
    // one family is rejected.
    conf.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><pattern>
    <patelt name="family"><string>DejaVu Sans Condensed</string></patelt>
  </pattern></rejectfont></selectfont>
</fontconfig>
)");
    // Writes out the buffered text, which the child must find complete when it starts.
    conf.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Needs a new process, as this one has already loaded its fonts with the normal configuration.
    env.insert("FONTCONFIG_FILE", conf.fileName());
    env.insert("VUZ_UI_CHILD", "font");
    child.setProcessEnvironment(env);
    // Starts this same test program with a single function to run; initTestCase() and init() run
    // there too, so the child has its own Form1.
    child.start(QCoreApplication::applicationFilePath(), {"fontChild"});
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitCode(), 0);
    // Confirms that the configuration took effect; otherwise the font checks below would say
    // nothing about the fallback.
    QVERIFY2(out.contains("installed: DejaVu Sans without DejaVu Sans Condensed\n"),
             qPrintable(out));
    // The uncondensed face is wider, 439 pixels for the title line instead of 395, while the
    // height stays 13.
    QVERIFY2(out.contains("font: DejaVu Sans, text height 13, title line 439\n"), qPrintable(out));
    QCOMPARE(err.count("is not installed"), 1);  // once, not on every paint
    QVERIFY2(err.contains("vuzurivov: font \"DejaVu Sans Condensed\" is not installed, \"DejaVu "
                          "Sans\" is used instead\n"),
             qPrintable(err));
  }
  void fontChild() {
    // In a normal run of the whole program this function is skipped; fontFallback sets the
    // variable for its child.
    if (qgetenv("VUZ_UI_CHILD") != "font") QSKIP("runs only as the child of fontFallback");
    const QStringList families = QFontDatabase::families();
    // fontFallback searches for these lines word for word, so both sides have to change together.
    std::printf("installed: %s %s DejaVu Sans Condensed\n",
                families.contains("DejaVu Sans") ? "DejaVu Sans" : "no DejaVu Sans",
                families.contains("DejaVu Sans Condensed") ? "with" : "without");
    // One more painting, which must not repeat the warning: the parent counts exactly one.
    Render();
    std::printf("font: %s, text height %d, title line %d\n",
                qPrintable(QFontInfo(ToQFont(Form1->Font())).family()), TextHeight(Form1->Font()),
                Form1->Label1->Width());
    // Standard output is a pipe here and buffered in blocks, so the lines are pushed out
    // explicitly.
    std::fflush(stdout);
  }

  // Layout rectangles on the screen the test runs on (96 or 120 pixels per inch).
  void scaledLayout_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("fontHeight");
    QTest::newRow("96: Edit1") << 96 << "Edit1" << QRect(64, 64, 49, 21) << -11;
    QTest::newRow("96: Label2") << 96 << "Label2" << QRect(536, 24, 129, 57) << -24;
    // Bounds are relative to the parent, so this is the place inside the group box, not on the
    // form.
    QTest::newRow("96: RadioButton2") << 96 << "RadioButton2" << QRect(8, 32, 113, 25) << -11;
    // 120 ppi: form font -11 * 120 / 96 = -14 (text height 16), ratio 16 / 13.
    QTest::newRow("120: Edit1") << 120 << "Edit1" << QRect(79, 79, 60, 24) << -14;
    // The edges are scaled, not the width: 536 * 16 / 13 rounds to 660 and the right edge 665 * 16
    // / 13 to 818, which gives 158. Scaling 129 directly would give 159.
    QTest::newRow("120: Label2") << 120 << "Label2" << QRect(660, 30, 158, 70) << -28;
    // A negative width marks an auto-sized label: its corner is compared, and its height with that
    // of its own font.
    QTest::newRow("120: Label9") << 120 << "Label9" << QRect(39, 79, -1, -1) << -20;
    // The right edge is 689 * 16 / 13 = 848, and 848 - 630 = 218. A font height of 0 leaves the
    // font unchecked.
    QTest::newRow("120: Shape9") << 120 << "Shape9" << QRect(630, 10, 218, 326) << 0;
    QTest::newRow("120: RadioButton2") << 120 << "RadioButton2" << QRect(10, 39, 139, 31) << -14;
    QTest::newRow("120: Button2") << 120 << "Button2" << QRect(748, 295, 90, 31) << -14;
  }
  void scaledLayout() {
    QFETCH(int, ppi);
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    QFETCH(int, fontHeight);
    // One run covers the rows of one resolution and skips the others, so full coverage takes a run
    // at 96 and one at 120.
    if (ScreenPixelsPerInch() != ppi) QSKIP("for a screen of another resolution");
    auto* target = dynamic_cast<TControl*>(Form1->FindComponent(control.toStdString()));
    QVERIFY(target != nullptr);
    if (bounds.width() < 0) {
      QCOMPARE(target->BoundsRect().topLeft(), bounds.topLeft());  // auto-sized
      QCOMPARE(target->Height(), TextHeight(target->Font()));
    } else {
      QCOMPARE(target->BoundsRect(), bounds);
    }
    if (fontHeight != 0) QCOMPARE(target->Font().Height, fontHeight);
    // Only windowed controls have a widget of their own to compare; for labels and shapes the cast
    // gives null.
    if (auto* windowed = dynamic_cast<TWinControl*>(target))
      QCOMPARE(windowed->Widget()->geometry(), target->BoundsRect());
    // The window keeps its outer size; what no longer fits scrolls.
    QCOMPARE(Form1->Widget()->frameGeometry().size(), QSize(713, 319));
    // At 120 pixels per inch Shape9 alone reaches column 848 and row 336, beyond the client area
    // of 709 by 315.
    const bool overflows = ppi != 96;
    // Scroll bars can appear late, once pending events are handled, so this check retries. The
    // vertical one is then read at once.
    QTRY_COMPARE(Form1->ScrollArea()->horizontalScrollBar()->isVisible(), overflows);
    QCOMPARE(Form1->ScrollArea()->verticalScrollBar()->isVisible(), overflows);
  }
};

VUZ_UI_TEST_MAIN(PaintTest)
#include "test_paint.moc"
