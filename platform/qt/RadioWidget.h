// The radio button widget of the layer (TRadioButton's), with the application's style adjusted
// to the desktop the layouts are made for. What it does to its control (a click checks it) is in
// Controls.cpp, with the control.
#pragma once

#include <QApplication>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>

#include "Graphics.h"

class TRadioButton;

// The application's style with the radio button of the desktop the layouts are made for: a
// 13-pixel indicator (at 96 pixels per inch) and a 2-pixel gap before the caption, where Qt's
// own styles take some 20 pixels. A caption of 98 pixels, "последовательное" in the form's
// font, then fits a radio button 113 pixels wide. Everything else is the style's own.
class RadioStyle : public QProxyStyle {
 public:
  RadioStyle()
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
        indicator_(MulDiv(13, ScreenPixelsPerInch(), 96)),
        gap_(MulDiv(2, ScreenPixelsPerInch(), 96)) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return indicator_;
      case PM_RadioButtonLabelSpacing:
        return gap_;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

 private:
  int indicator_;
  int gap_;
};

// Not auto-exclusive: the layer keeps the group itself (siblings under the same parent), and
// a click on the checked button leaves it checked.
class RadioWidget : public QRadioButton {
 public:
  explicit RadioWidget(TRadioButton* owner) : owner_(owner), style_(new RadioStyle) {
    setAutoExclusive(false);
    // A child of the widget, so that it outlives the widget's own destruction.
    style_->setParent(this);
    setStyle(style_);
  }

  const TRadioButton* Owner() const { return owner_; }

 protected:
  void nextCheckState() override;

 private:
  TRadioButton* owner_;
  RadioStyle* style_;
};
