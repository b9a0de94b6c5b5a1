// Controls of a form: the graphic elements (labels, shapes), which the form paints itself,
// and the windowed controls (entry field, group box, radio button, push button), each a Qt
// widget of its own that always lies above the graphic elements.
//
// Positions are pixels relative to the parent's client area. A control takes its parent's
// font and colour until it is given its own (ParentFont, ParentColor).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "Classes.h"
#include "Dispatch.h"
#include "Graphics.h"

class QAccessibleInterface;
class QPainter;
class QPalette;
class Entry;
class QPushButton;
class QRadioButton;
class QGroupBox;
class TCustomForm;
class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  // The form the control lies on, through its parents; null when there is none.
  TCustomForm* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }
  void SetBounds(int left, int top, int width, int height);

  // The font the control draws with: its own, or its parent's while ParentFont holds.
  const TFont& Font() const;
  bool ParentFont() const { return parent_font_; }
  void SetFont(const TFont& font);  // ParentFont becomes false

  // The colour of the control's background: its own, or its parent's while ParentColor holds.
  TColor Color() const;
  bool ParentColor() const { return parent_color_; }
  void SetColor(TColor color);  // ParentColor becomes false

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  // The name a screen reader announces the control by; empty: the platform's own (a button's
  // caption, a group's caption). UTF-8.
  const std::string& AccessibleName() const { return accessible_name_; }
  void SetAccessibleName(std::string_view name);

 protected:
  // Lets a control fix its own size (auto-sized labels, entry fields); called by SetBounds.
  virtual void ConstrainBounds(int& width, int& height) const;
  // Applies SetBounds again with the current bounds, so that the constraints are met.
  void AdjustBounds() { SetBounds(left_, top_, width_, height_); }

  virtual void BoundsChanged(const QRect& old_bounds);
  virtual void FontChanged();  // the font the control draws with has changed
  virtual void ColorChanged();
  virtual void CursorChanged() {}
  virtual void AccessibleNameChanged() {}
  virtual void ParentChanged(TWinControl* old_parent);

 private:
  friend class TWinControl;
  void EffectiveFontChanged();
  void EffectiveColorChanged();

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TFont font_;
  bool parent_font_ = true;
  TColor color_ = clBtnFace;
  bool parent_color_ = true;
  TCursor cursor_ = TCursor::crDefault;
  std::string accessible_name_;
};

// An element without a window of its own: its parent paints it, beneath all windowed
// controls, in creation order.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  // Paints the control; the painter's origin is the control's top left corner and its clip
  // the control's rectangle.
  virtual void Paint(QPainter& painter, const QPalette& palette) const = 0;
  // Schedules a repaint of the control's rectangle.
  void Invalidate() const;

 protected:
  void BoundsChanged(const QRect& old_bounds) override;
  void FontChanged() override { Invalidate(); }
  void ColorChanged() override { Invalidate(); }
  void ParentChanged(TWinControl* old_parent) override;
};

// A control with a Qt widget of its own. The control owns the widget.
class TWinControl : public TControl {
 public:
  TWinControl(TComponent* AOwner, QWidget* widget);
  ~TWinControl() override;

  // The control's widget (null once Qt has destroyed it).
  QWidget* Widget() const { return widget_; }
  // The widget that holds the child controls' widgets and paints the graphic children.
  virtual QWidget* ClientWidget() const { return widget_; }

  // The child controls in creation order.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const;

  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop) { tab_stop_ = tab_stop; }
  // Visible, enabled and able to hold the keyboard focus.
  bool CanFocus() const;
  void SetFocus();

  // The control received the keyboard focus. `returning`: it was already the form's focused
  // control, so the focus comes back to it (the window was active again).
  virtual void Entered(Qt::FocusReason reason, bool returning);

 protected:
  void BoundsChanged(const QRect& old_bounds) override;
  void FontChanged() override;
  void ColorChanged() override;
  void CursorChanged() override;
  void AccessibleNameChanged() override;
  void ParentChanged(TWinControl* old_parent) override;

 private:
  friend class TControl;
  QPointer<QWidget> widget_;
  std::vector<TControl*> controls_;
  int tab_order_ = -1;
  bool tab_stop_ = false;
};

// The form as its controls see it: the control that has the keyboard focus, and the windowed
// controls that lie on it, through their parents, found by their widgets. The form's window
// watches the events of each of their widgets (TForm::FilterEvent).
class TCustomForm : public TWinControl {
 public:
  TCustomForm(TComponent* AOwner, QWidget* window);

  // The control that has, or last had, the keyboard focus; null before the first focus.
  TWinControl* ActiveControl() const { return focused_control_; }

  // A windowed control joined or is leaving the form, through its parents.
  void ControlInserted(TWinControl* control);
  void ControlRemoved(TWinControl* control);

 protected:
  // The windowed control of `widget`, or null.
  TWinControl* ControlOfWidget(const QObject* widget) const;

  TWinControl* focused_control_ = nullptr;

 private:
  QObject* event_watcher_;
  std::unordered_map<const QObject*, TWinControl*> controls_by_widget_;
};

// A label with an accessible name is, for screen readers, a static text of its form's client
// area: that name, with the caption as its value and its text. A change of the caption is
// announced as the text removed and the text inserted.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  ~TLabel() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  // True: the label takes the size of its one-line text whenever caption or font change.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);

  void Paint(QPainter& painter, const QPalette& palette) const override;

  // The label's accessible object, made when first asked for; null without an accessible
  // name, without a parent, or before the accessibility module is installed.
  QAccessibleInterface* AccessibleInterface() const;

  void Loaded() override;

 protected:
  void ConstrainBounds(int& width, int& height) const override;
  void FontChanged() override;
  void AccessibleNameChanged() override;

 private:
  std::string caption_;
  bool auto_size_ = true;
  mutable unsigned accessible_id_ = 0;  // QAccessible::Id; 0: not made yet
};

enum class TShapeType { stRectangle, stCircle };

// A rectangle or a circle with a pen of width 1 and a solid brush.
class TShape : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType shape);
  TColor PenColor() const { return pen_color_; }
  void SetPenColor(TColor color);
  TColor BrushColor() const { return brush_color_; }
  void SetBrushColor(TColor color);

  void Paint(QPainter& painter, const QPalette& palette) const override;

 private:
  TShapeType shape_ = TShapeType::stRectangle;
  TColor pen_color_ = clBlack;
  TColor brush_color_ = clWhite;
};

// A single-line entry field (the layer's Entry, which keeps texts of any length quick). Its
// height follows its font: line height plus 8 pixels. Receiving the focus other than by a
// mouse click selects its whole text.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  std::string Text() const;  // UTF-8
  void SetText(std::string_view text);
  Entry* Field() const;

  void Entered(Qt::FocusReason reason, bool returning) override;

 protected:
  void ConstrainBounds(int& width, int& height) const override;
  void FontChanged() override;
};

// A frame with a caption around its child controls; takes no focus.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);

 private:
  std::string caption_;
};

// One choice of a group: the radio buttons with the same parent. Checking one unchecks the
// others; a radio button is a tab stop exactly while it is checked. It becomes checked when
// clicked (on release) and when it gains the focus other than by the mouse.
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TComponent* AOwner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  QRadioButton* Button() const;

  void Entered(Qt::FocusReason reason, bool returning) override;

 private:
  std::string caption_;
  bool checked_ = false;
};

// A push button. The active button (the focused button, else the default button) shows the
// default-button frame and is the one that Enter presses.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Active() const { return active_; }
  void SetActive(bool active);
  QPushButton* PushButton() const;

  TNotifyEvent OnClick;
  // Runs OnClick, as a click would.
  void Click();

 private:
  std::string caption_;
  bool default_ = false;
  bool active_ = false;
};

// The text as handed to a Qt button or frame: "&" doubled, so that Qt makes no shortcut.
QString PlainCaption(std::string_view caption);
