#include "Forms.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "Dispatch.h"
#include "FormWidgets.h"
#include "Graphics.h"

TForm::TForm(TComponent* AOwner)
    : TCustomForm(AOwner, new FormWindow),
      window_(static_cast<FormWindow*>(Widget())),
      client_(new FormClient(this)) {
  window_->setWidget(client_);
  SetColor(clBtnFace);
  SetFont(TFont{});
  window_->Attach(this);
}

TForm::~TForm() {
  // The controls go first, while the form they tell about their removal still exists.
  DestroyComponents();
  window_->Attach(nullptr);  // the window outlives this part of the form
}

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }

void TForm::SetCaption(std::string_view caption) {
  window_->setWindowTitle(
      QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

QWidget* TForm::ClientWidget() const { return client_; }
QScrollArea* TForm::ScrollArea() const { return window_; }

void TForm::Show() {
  window_->show();
  // Activation leads to WindowActivated, which gives the first control its focus.
  window_->activateWindow();
}

void TForm::Close() { window_->close(); }
bool TForm::Visible() const { return window_->isVisible(); }

void TForm::BoundsChanged(const QRect&) {
  // Left and Top place the outer frame (Qt positions a top-level window by its frame), Width
  // and Height are the outer size. The frame's size is known only once the window manager
  // has framed the window; until then the client area takes the whole size (FitFrame).
  const QMargins frame =
      window_->windowHandle() != nullptr ? window_->windowHandle()->frameMargins() : QMargins();
  requested_client_size_ = QSize(std::max(1, Width() - frame.left() - frame.right()),
                                 std::max(1, Height() - frame.top() - frame.bottom()));
  window_->move(Left(), Top());
  window_->resize(requested_client_size_);
}

void TForm::FitFrame() {
  if (frame_fitted_ || window_->windowHandle() == nullptr || !window_->isVisible()) return;
  if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
    return;  // fitted when it is first shown in the normal state
  const QMargins frame = window_->windowHandle()->frameMargins();
  // Null margins mean no frame yet; the flag stays false, so a later event tries again.
  if (frame.isNull()) return;
  // Set before the resize below, whose Resize event comes back here through FormWindow::event.
  frame_fitted_ = true;
  // Only a window that still has the size it was given: the user may have resized it.
  if (window_->size() != requested_client_size_) return;
  // With an outer size of 400 x 300 and margins of 8 left, right and bottom and 31 on top, the
  // client size becomes 384 x 261.
  requested_client_size_ = QSize(std::max(1, Width() - frame.left() - frame.right()),
                                 std::max(1, Height() - frame.top() - frame.bottom()));
  window_->resize(requested_client_size_);
}

// ---------------------------------------------------------------------------------------------
// Loading the layout

namespace {

[[noreturn]] void LayoutFault(std::string_view control, const std::string& what) {
  Raise(EComponentError(std::string(control) + ": " + what));
}

}  // namespace

void TForm::BeginLayout(const TFormFrame& frame) {
  BeginLoading();
  // The name must be set before any control is adopted: AdoptControl compares parent names with
  // it.
  SetName(frame.Name);
  SetCaption(frame.Caption);
  SetColor(frame.Color);
  SetFont(frame.Font);
  SetBounds(frame.Left, frame.Top, frame.Width, frame.Height);
}

void TForm::AdoptControl(TControl* control, std::string_view name, std::string_view parent_name) {
  TWinControl* parent = nullptr;
  if (parent_name == Name()) {
    parent = this;
  } else {
    // Finds only controls created earlier, so a parent's row must precede its children's. An
    // unknown name and a component that is not windowed both give null here.
    parent = dynamic_cast<TWinControl*>(FindComponent(parent_name));
    if (parent == nullptr) LayoutFault(name, "no windowed parent " + std::string(parent_name));
  }
  // FormClient paints, and GraphicControlAt searches, only the form's own Controls(); a graphic
  // control nested deeper would be missed by both.
  if (dynamic_cast<TGraphicControl*>(control) != nullptr && parent != this)
    LayoutFault(name, "a graphic control lies on the form itself");
  control->BeginLoading();
  control->SetName(name);
  control->SetParent(parent);
}

void TForm::EndLayout(const TFormFrame& frame) {
  // Scaling comes first, while the controls are still loading; FinishLayout comes last because it
  // reads the final bounds and tab order.
  ScaleToScreen(frame.PixelsPerInch, frame.TextHeight);
  for (int i = 0; i < ComponentCount(); ++i) {
    if (Components(i)->Loading()) Components(i)->Loaded();
  }
  Loaded();
  FinishLayout();
}

void TForm::ScaleToScreen(int layout_pixels_per_inch, int layout_text_height) {
  const int pixels_per_inch = ScreenPixelsPerInch();
  if (pixels_per_inch != layout_pixels_per_inch) {
    TFont font = Font();
    // A height of -12 stored at 96 pixels per inch becomes -18 on a screen with 144.
    font.Height = MulDiv(font.Height, pixels_per_inch, layout_pixels_per_inch);
    SetFont(font);
  }
  const int text_height = TextHeight(Font());
  if (text_height == layout_text_height) return;

  // Positions and sizes by text_height / layout_text_height (sizes as the difference of the
  // scaled edges); own fonts by the same ratio in points.
  const int m = text_height;
  const int d = layout_text_height;
  std::function<void(TWinControl*)> scale_children = [&](TWinControl* parent) {
    for (TControl* control : parent->Controls()) {
      const int left = MulDiv(control->Left(), m, d);
      const int top = MulDiv(control->Top(), m, d);
      // Scaling the edges keeps touching controls touching after rounding. With m 15 and d 10,
      // Left 10 and Width 20 become 15 and 30; the right edge is at 45, just where a neighbour at
      // Left 30 lands.
      const int width = MulDiv(control->Left() + control->Width(), m, d) - left;
      const int height = MulDiv(control->Top() + control->Height(), m, d) - top;
      if (!control->ParentFont()) {
        TFont font = control->Font();
        // Font heights are negative here, hence the two minus signs. At 96 pixels per inch, -12 is
        // 9 points; with m 16 and d 12 that makes 12 points, or -16. The detour rounds to whole
        // points.
        const int points = MulDiv(MulDiv(-font.Height, 72, pixels_per_inch), m, d);
        font.Height = -MulDiv(points, pixels_per_inch, 72);
        control->SetFont(font);
      }
      control->SetBounds(left, top, width, height);
      if (auto* windowed = dynamic_cast<TWinControl*>(control)) scale_children(windowed);
    }
  };
  // The form's own bounds are not scaled; if the controls outgrow the window, it scrolls.
  scale_children(this);
}

void TForm::FinishLayout() {
  // Qt's own focus chain in the same order, for anything of Qt that walks it.
  const std::vector<TWinControl*> sequence = TabSequence();
  // Each call places the second widget after the first, so the pairs must run from front to back.
  for (std::size_t i = 1; i < sequence.size(); ++i)
    QWidget::setTabOrder(sequence[i - 1]->Widget(), sequence[i]->Widget());

  // The client area is at least as large as the area the controls cover: below that size
  // the window scrolls.
  int right = 0;
  int bottom = 0;
  for (const TControl* control : Controls()) {
    right = std::max(right, control->Left() + control->Width());
    bottom = std::max(bottom, control->Top() + control->Height());
  }
  client_->setMinimumSize(right, bottom);

  // Makes Enter work before any control has had the focus.
  for (TButton* button : Buttons()) button->SetActive(button->Default());
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

std::vector<TWinControl*> TForm::TabSequence() const {
  std::vector<TWinControl*> sequence;
  // Depth first: an edit, a group box with two radio buttons and a button give edit, group box,
  // both radio buttons, button. Hidden and disabled controls are listed too; FindNextControl
  // passes over those that cannot take the focus.
  std::function<void(const TWinControl*)> add = [&](const TWinControl* parent) {
    for (TWinControl* control : parent->TabList()) {
      sequence.push_back(control);
      add(control);
    }
  };
  add(this);
  return sequence;
}

TWinControl* TForm::FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                                    bool check_parent) const {
  const std::vector<TWinControl*> sequence = TabSequence();
  const int count = static_cast<int>(sequence.size());
  if (count == 0) return nullptr;
  const auto found = std::find(sequence.begin(), sequence.end(), current);
  int index =
      found != sequence.end() ? static_cast<int>(found - sequence.begin()) : (forward ? -1 : count);
  for (int step = 0; step < count; ++step) {
    index = ((forward ? index + 1 : index - 1) % count + count) % count;
    TWinControl* candidate = sequence[index];
    if (candidate == current) return nullptr;
    if (check_tab_stop && !candidate->TabStop()) continue;
    if (check_parent && current != nullptr && candidate->Parent() != current->Parent()) continue;
    if (candidate->CanFocus()) return candidate;
  }
  return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool check_tab_stop, bool check_parent,
                       Qt::FocusReason reason) {
  TWinControl* next = FindNextControl(current, forward, check_tab_stop, check_parent);
  if (next != nullptr) next->Widget()->setFocus(reason);
}

std::vector<TButton*> TForm::Buttons() const {
  std::vector<TButton*> buttons;
  // Walks the components, not Controls(), so buttons inside group boxes are found as well.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* button = dynamic_cast<TButton*>(Components(i))) buttons.push_back(button);
  return buttons;
}

TButton* TForm::ActiveButton() const {
  for (TButton* button : Buttons())
    if (button->Active()) return button;
  return nullptr;
}

TGraphicControl* TForm::GraphicControlAt(const QPoint& point) const {
  const auto& controls = Controls();
  // Runs against the painting order of FormClient, where later controls cover earlier ones.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    auto* graphic = dynamic_cast<TGraphicControl*>(*it);
    if (graphic != nullptr && graphic->BoundsRect().contains(point)) return graphic;
  }
  return nullptr;
}

bool TForm::FilterEvent(QObject* watched, QEvent* event) {
  TWinControl* control = nullptr;
  if (watched != window_) {
    control = ControlOfWidget(watched);
    if (control == nullptr) return false;
  }
  switch (event->type()) {
    case QEvent::FocusIn:
      if (control != nullptr) ControlFocused(control, static_cast<QFocusEvent*>(event)->reason());
      return false;
    case QEvent::KeyPress:
      return DialogKey(control, static_cast<QKeyEvent*>(event));
    default:
      return false;
  }
}

void TForm::ControlFocused(TWinControl* control, Qt::FocusReason reason) {
  // Must be compared before the assignment below. It is true when the focus comes back to the
  // control that had it last, for instance after a switch of windows.
  const bool returning = control == focused_control_;
  focused_control_ = control;
  const bool button_focused = dynamic_cast<TButton*>(control) != nullptr;
  for (TButton* button : Buttons())
    button->SetActive(button_focused ? button == control : button->Default());
  if (control->Widget() != nullptr && client_->isAncestorOf(control->Widget()))
    window_->ensureWidgetVisible(control->Widget(), 0, 0);
  control->Entered(reason, returning);
}

bool TForm::DialogKey(TWinControl* control, QKeyEvent* key) {
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // With Shift, Ctrl or Alt the key is still taken, but presses nothing.
      if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // A failure of the command must not keep the key from being taken.
        if (TButton* button = ActiveButton()) Dispatch([button] { button->Click(); });
      }
      return true;
    case Qt::Key_Escape:
      return true;  // no button of a form answers Escape
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Tested before Alt, so an entry field also keeps Alt with an arrow key.
      if (dynamic_cast<TEdit*>(control) != nullptr) return false;  // the caret moves
      if (control == nullptr || (modifiers & Qt::AltModifier)) return true;
      const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
      // Ignores tab stops but stays with the same parent: in a group box with three enabled radio
      // buttons, Down on the third goes to the first.
      SelectNext(control, forward, false, true,
                 forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
    default:
      // Tab also passes here and comes back through focusNextPrevChild to FocusNextPrev.
      return false;
  }
}

void TForm::FocusNextPrev(bool forward) {
  TWinControl* current = nullptr;
  if (QWidget* focus = QApplication::focusWidget()) {
    for (QWidget* w = focus; w != nullptr && current == nullptr; w = w->parentWidget())
      current = ControlOfWidget(w);
  }
  SelectNext(current, forward, true, false, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TForm::WindowActivated() {
  if (focused_control_ != nullptr) return;  // Qt gives the focus back to it
  // If no control can take the focus, focused_control_ stays null and the next activation tries
  // again.
  SelectNext(nullptr, true, true, false, Qt::ActiveWindowFocusReason);
}

bool TForm::CloseRequested() {
  if (close_ends_loop_) {
    // Closing the main window ends the program: the event loop ends, and the window stays on
    // the screen until the halt destroys it.
    close_ends_loop_();
    // Makes FormWindow::closeEvent ignore the event, whether it came from the close box or from
    // Close().
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The form's widgets: their events go to the form

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  if (form_ == nullptr) return QScrollArea::eventFilter(watched, event);
  bool handled = false;
  Dispatch([&] { handled = form_->FilterEvent(watched, event); });
  return handled;
}

bool FormWindow::focusNextPrevChild(bool next) {
  if (form_ == nullptr) return QScrollArea::focusNextPrevChild(next);
  Dispatch([&] { form_->FocusNextPrev(next); });
  return true;
}

bool FormWindow::event(QEvent* event) {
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

void FormWindow::closeEvent(QCloseEvent* event) {
  if (form_ == nullptr) return QScrollArea::closeEvent(event);
  bool close = true;
  Dispatch([&] { close = form_->CloseRequested(); });
  if (close) {
    event->accept();
  } else {
    event->ignore();
  }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  if (form_ == nullptr) return QScrollArea::keyPressEvent(event);
  bool handled = false;
  Dispatch([&] { handled = form_->FilterEvent(this, event); });
  if (!handled) QScrollArea::keyPressEvent(event);
}

void FormClient::paintEvent(QPaintEvent* event) {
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

void FormClient::mouseMoveEvent(QMouseEvent* event) {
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
