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
class FormWindow : public QScrollArea {
 public:
  // Only stores the pointer: TForm creates its window while its own construction has just begun,
  // so nothing may be called on `form` here.
  explicit FormWindow(TForm* form) : form_(form) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFrameShape(QFrame::NoFrame);
    // A scroll area accepts the focus by default; without a policy here and on the viewport, a
    // click beside the controls leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    bool handled = false;
    Dispatch([&] { handled = form_->FilterEvent(watched, event); });
    return handled;
  }

 protected:
  // Qt passes Tab and Shift+Tab up to the top-level window. The result is true even when no other
  // control can take the focus, so Qt does not fall back on its own chain.
  bool focusNextPrevChild(bool next) override {
    Dispatch([&] { form_->FocusNextPrev(next); });
    return true;
  }

  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        Dispatch([&] { form_->WindowActivated(); });
        break;
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
        // The frame's margins may become known only some time after showing, so each of these
        // events tries again; FitFrame stops by itself once it has fitted.
        Dispatch([&] { form_->FitFrame(); });
        break;
      default:
        break;
    }
    return QScrollArea::event(event);
  }

  void closeEvent(QCloseEvent* event) override {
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
    bool handled = false;
    // With the window itself as the watched object, FilterEvent works without a control: Enter
    // presses the active button, arrow keys are taken but move nothing.
    Dispatch([&] { handled = form_->FilterEvent(this, event); });
    if (!handled) QScrollArea::keyPressEvent(event);
  }

 private:
  TForm* form_;
};

// The client area: paints the form's background and its graphic controls, and shows the
// pointer of the graphic control under the mouse.
class FormClient : public QWidget {
 public:
  explicit FormClient(TForm* form) : form_(form) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a mouse button is held, and the pointer would not
    // change on hovering.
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
        // The clip comes before the shift because the bounds are in client coordinates. The
        // control then paints from (0, 0), and restore() undoes both for the next one.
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
