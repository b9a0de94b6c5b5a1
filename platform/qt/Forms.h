// The form: a top-level window built from a stored layout.
//
// The window scrolls its client area when it is smaller than the area the controls cover;
// resizing it moves nothing. The form owns its controls. Keyboard rules of the window:
//
//   Tab / Shift+Tab   next / previous control of the tab sequence that is a tab stop
//   arrow keys        next (Right, Down) / previous (Left, Up) control with the same parent,
//                     tab stops ignored, wrapping; entry fields keep them for the caret;
//                     nothing while Alt is held
//   Enter             presses the active button (without Shift, Ctrl, Alt)
//   Escape            nothing
//
// The tab sequence lists the form's windowed controls in tab order, each followed at once
// by its own windowed children in their tab order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QSize>

#include "Controls.h"
#include "Layout.h"

class QEvent;
class QKeyEvent;
class QObject;
class QScrollArea;
class FormWindow;
class FormClient;

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(std::string_view caption);

  QWidget* ClientWidget() const override;
  QScrollArea* ScrollArea() const;

  void Show();
  // Asks the window to close, as its close box does.
  void Close();
  // Makes a close request call `end_loop` and keep the window (the main form: the
  // application object ends its event loop); empty: the window closes.
  void SetCloseEndsLoop(std::function<void()> end_loop) { close_ends_loop_ = std::move(end_loop); }
  bool Visible() const;

  // Windowed controls in tab sequence.
  std::vector<TWinControl*> TabSequence() const;
  // The next (previous) control after `current` in the tab sequence that can take the focus,
  // wrapping; with check_tab_stop only tab stops, with check_parent only controls with the
  // parent of `current`. Null when there is none other than `current`.
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                               bool check_parent) const;
  // The button that Enter presses: the focused button, else the default button.
  TButton* ActiveButton() const;
  // The graphic control uppermost at `point` of the client area, or null.
  TGraphicControl* GraphicControlAt(const QPoint& point) const;

  // Hooks of the layer: the widgets of this form call them.
  bool FilterEvent(QObject* watched, QEvent* event);
  void FocusNextPrev(bool forward);
  void WindowActivated();
  bool CloseRequested();  // false: the window stays
  void FitFrame();

 protected:
  // Creates the controls of `layout`, each into its field of F (the form's own class), sets
  // the buttons' handlers to methods of F, and scales the layout to the screen. Raises
  // EComponentError for a faulty layout (a duplicate name, a parent that is no windowed
  // control created before, a graphic control that does not lie on the form itself).
  template <class F>
  void LoadLayout(const TFormLayout<F>& layout) {
    F& form = static_cast<F&>(*this);
    BeginLayout(layout.Frame);
    for (const TControlRow<F>& row : layout.Controls)
      std::visit([&](const auto& kind) { form.*kind.Field = Create(kind, form); }, row);
    EndLayout(layout.Frame);
  }

  void BoundsChanged(const QRect& old_bounds) override;

 private:
  // One path per kind of control. Each lays the control on its parent before its settings,
  // and gives it its bounds last, so that the size follows AutoSize and the font as stored.
  template <class F>
  TLabel* Create(const TLabelRow<F>& row, F&) {
    auto* label = Adopt(new TLabel(this), row);
    if (!row.AutoSize) label->SetAutoSize(false);
    if (!row.Caption.empty()) label->SetCaption(row.Caption);
    return Place(label, row);
  }
  template <class F>
  TShape* Create(const TShapeRow<F>& row, F&) {
    auto* shape = Adopt(new TShape(this), row);
    if (row.BrushColor != clWhite) shape->SetBrushColor(row.BrushColor);
    if (row.PenColor != clBlack) shape->SetPenColor(row.PenColor);
    if (row.Shape != TShapeType::stRectangle) shape->SetShape(row.Shape);
    return Place(shape, row);
  }
  template <class F>
  TEdit* Create(const TEditRow<F>& row, F&) {
    return Place(Adopt(new TEdit(this), row), row);
  }
  template <class F>
  TGroupBox* Create(const TGroupBoxRow<F>& row, F&) {
    auto* group = Adopt(new TGroupBox(this), row);
    if (!row.Caption.empty()) group->SetCaption(row.Caption);
    return Place(group, row);
  }
  template <class F>
  TRadioButton* Create(const TRadioButtonRow<F>& row, F&) {
    auto* radio = Adopt(new TRadioButton(this), row);
    if (!row.Caption.empty()) radio->SetCaption(row.Caption);
    if (row.Checked) radio->SetChecked(true);
    return Place(radio, row);  // after Checked, which sets the tab stop
  }
  template <class F>
  TButton* Create(const TButtonRow<F>& row, F& form) {
    auto* button = Adopt(new TButton(this), row);
    if (!row.Caption.empty()) button->SetCaption(row.Caption);
    if (row.Default) button->SetDefault(true);
    if (row.OnClick != nullptr)
      button->OnClick = [&form, method = row.OnClick](TObject* sender) { (form.*method)(sender); };
    return Place(button, row);
  }

  // The settings every kind shares. Adopt makes `control` a control of the layout (loading,
  // named, on its parent) with the row's pointer shape, accessible name, colour and font;
  // Place gives it the row's tab order and tab stop, then its bounds.
  template <class C, class Row>
  C* Adopt(C* control, const Row& row) {
    AdoptControl(control, row.Name, row.Parent);
    if (row.Cursor != TCursor::crDefault) control->SetCursor(row.Cursor);
    if constexpr (requires { row.AccessibleName; })
      if (!row.AccessibleName.empty()) control->SetAccessibleName(row.AccessibleName);
    if constexpr (requires { row.Color; })
      if (row.Color) control->SetColor(*row.Color);
    if constexpr (requires { row.Font; })
      if (row.Font) control->SetFont(TFont{.Height = row.Font->Height, .Style = row.Font->Style});
    return control;
  }
  template <class C, class Row>
  C* Place(C* control, const Row& row) {
    if constexpr (requires { row.TabOrder; }) {
      if (row.TabOrder) control->SetTabOrder(*row.TabOrder);
      if (row.TabStop) control->SetTabStop(*row.TabStop);
    }
    control->SetBounds(row.Left, row.Top, row.Width, row.Height);
    return control;
  }
  void BeginLayout(const TFormFrame& frame);
  void AdoptControl(TControl* control, std::string_view name, std::string_view parent);
  void EndLayout(const TFormFrame& frame);
  void ScaleToScreen(int layout_pixels_per_inch, int layout_text_height);
  void FinishLayout();
  void ControlFocused(TWinControl* control, Qt::FocusReason reason);
  bool DialogKey(TWinControl* control, QKeyEvent* key);
  void SelectNext(TWinControl* current, bool forward, bool check_tab_stop, bool check_parent,
                  Qt::FocusReason reason);
  std::vector<TButton*> Buttons() const;

  FormWindow* window_;
  FormClient* client_;
  std::function<void()> close_ends_loop_;
  bool frame_fitted_ = false;
  QSize requested_client_size_;
};
