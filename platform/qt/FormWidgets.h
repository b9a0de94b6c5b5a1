// The widgets of a form: its top-level window and its client area. What their events do to the
// form is in Forms.cpp, with the form.
#pragma once

#include <QScrollArea>
#include <QWidget>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class TForm;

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

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The window's keys that reach it with no control focused.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TForm* form_ = nullptr;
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
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  TForm* form_;
};
