// The widgets of a form: its top-level window and its client area.
#pragma once

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QWidget>

#include "Dispatch.h"
#include "Forms.h"
#include "Graphics.h"

// The top-level window of a form: a scroll area around the client area.
//
// The window is made before its form (the form's base class takes it), and events reach it
// at once: a style sheet, for one, sends its scroll bars style changes while the flags are set,
// which come to the event filter. Until the form is built (Attach), and again once it is being
// destroyed, the window handles its events as a plain scroll area.
class FormWindow : public QScrollArea {
 public:
  FormWindow() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
  }

  // The form the window's events go to from now on; null: none any more.
  void Attach(TForm* form) { form_ = form; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (form_ == nullptr) return QScrollArea::eventFilter(watched, event);
    bool handled = false;
    Dispatch([&] { handled = form_->FilterEvent(watched, event); });
    return handled;
  }

 protected:
  bool focusNextPrevChild(bool next) override {
    if (form_ == nullptr) return QScrollArea::focusNextPrevChild(next);
    Dispatch([&] { form_->FocusNextPrev(next); });
    return true;
  }

  bool event(QEvent* event) override {
    if (form_ == nullptr) return QScrollArea::event(event);
    switch (event->type()) {
      case QEvent::WindowActivate:
        Dispatch([&] { form_->WindowActivated(); });
        break;
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
        Dispatch([&] { form_->FitFrame(); });
        break;
      default:
        break;
    }
    return QScrollArea::event(event);
  }

  void closeEvent(QCloseEvent* event) override {
    if (form_ == nullptr) return QScrollArea::closeEvent(event);
    bool close = true;
    Dispatch([&] { close = form_->CloseRequested(); });
    if (close) {
      event->accept();
    } else {
      event->ignore();
    }
  }

  // The window's keys that reach it with no control focused.
  void keyPressEvent(QKeyEvent* event) override {
    if (form_ == nullptr) return QScrollArea::keyPressEvent(event);
    bool handled = false;
    Dispatch([&] { handled = form_->FilterEvent(this, event); });
    if (!handled) QScrollArea::keyPressEvent(event);
  }

 private:
  TForm* form_ = nullptr;
};

// The client area: paints the form's background and its graphic controls, and shows the
// pointer of the graphic control under the mouse.
class FormClient : public QWidget {
 public:
  explicit FormClient(TForm* form) : form_(form) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
  }

  const TForm* Form() const { return form_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    Dispatch([&] {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.fillRect(event->rect(), ColorToQColor(form_->Color(), palette()));
      for (const TControl* control : form_->Controls()) {
        const auto* graphic = dynamic_cast<const TGraphicControl*>(control);
        if (graphic == nullptr) continue;
        const QRect bounds = graphic->BoundsRect();
        if (!bounds.intersects(event->rect())) continue;
        painter.save();
        painter.setClipRect(bounds);
        painter.translate(bounds.topLeft());
        graphic->Paint(painter, palette());
        painter.restore();
      }
    });
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    Dispatch([&] {
      const TGraphicControl* under = form_->GraphicControlAt(event->position().toPoint());
      const TCursor cursor = under != nullptr ? under->Cursor() : TCursor::crDefault;
      if (cursor == TCursor::crDefault) {
        unsetCursor();
      } else {
        setCursor(ToQtCursor(cursor));
      }
    });
    QWidget::mouseMoveEvent(event);
  }

 private:
  TForm* form_;
};
