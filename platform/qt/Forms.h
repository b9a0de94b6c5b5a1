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
#include <map>
#include <string>
#include <string_view>
#include <utility>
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
  void Hide();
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
  // Binds the field to the component of that name once the layout is loaded.
  template <class T>
  void BindComponent(std::string_view name, T*& field) {
    field = nullptr;
    T** slot = &field;
    field_bindings_.push_back({std::string(name), false, [slot, n = std::string(name)](TComponent* component) {
                                 T* typed = dynamic_cast<T*>(component);
                                 if (typed == nullptr)
                                   Raise(EComponentError(n + " is not of its field's class"));
                                 *slot = typed;
                               }});
  }
  // Registers a method of the form as the handler of that name.
  template <class F>
  void BindHandler(std::string_view name, F* form, void (F::*method)(TObject*)) {
    handlers_[std::string(name)] = [form, method](TObject* sender) { (form->*method)(sender); };
  }
  // Creates the controls of `layout`, binds fields and handlers, and scales the layout to
  // the screen. Raises EComponentError for a faulty layout.
  void LoadLayout(const TFormLayout& layout);

  void BoundsChanged(const QRect& old_bounds) override;

 private:
  struct FieldBinding {
    std::string name;
    bool bound;
    std::function<void(TComponent*)> bind;
  };

  TControl* CreateControl(const TControlRow& row);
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
  std::vector<FieldBinding> field_bindings_;
  std::map<std::string, TNotifyEvent, std::less<>> handlers_;
  bool frame_fitted_ = false;
  QSize requested_client_size_;
};
