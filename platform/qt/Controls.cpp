/*
 * Implements the controls' state and mirrors it to Qt. Setters in TControl store a value and then
 * call a virtual change hook; TGraphicControl answers by repainting areas of its parent's client
 * widget, TWinControl by updating its own widget. Parent links and the parents' child lists are
 * kept in step, and inherited fonts and colours are looked up through those links when read.
 * SetParent also registers windowed controls with their form, which maps widgets back to controls
 * and watches their events. Widgets may be destroyed by Qt first, so code that touches them checks
 * for null.
 */
#include "Controls.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>

#include "Entry.h"
#include "RadioWidget.h"
#include "ScreenReader.h"

namespace {

// The group box paints its own frame and caption: an etched frame whose top edge lies half
// the caption's text height, less 1, below the top; the caption 8 pixels from the left, on
// the group's background colour.
class GroupBoxWidget : public QGroupBox {
 public:
  // With NoFocus, CanFocus is false for a group box.
  explicit GroupBoxWidget(TGroupBox* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    Dispatch([this] {
      QPainter painter(this);
      const QPalette& pal = palette();
      painter.fillRect(rect(), ColorToQColor(owner_->Color(), pal));
      const QFont font = ToQFont(owner_->Font());
      const QFontMetrics metrics(font);
      // With a text height of 17, top is 7, so the frame's upper edge runs through the middle of
      // the caption.
      const int top = metrics.height() / 2 - 1;
      const int w = width(), h = height();
      if (w >= 2 && h - top >= 2) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pal.color(QPalette::Active, QPalette::Light));
        // The light rectangle is the dark one shifted by one pixel right and down. At a width of
        // 100 the dark outline covers columns 0 to 98 and the light one 1 to 99; dark is drawn
        // second and wins where they cross.
        painter.drawRect(QRect(1, top + 1, w - 2, h - top - 2));
        painter.setPen(pal.color(QPalette::Active, QPalette::Dark));
        painter.drawRect(QRect(0, top, w - 2, h - top - 2));
      }
      const QString caption = QString::fromStdString(owner_->Caption());
      if (!caption.isEmpty()) {
        const QRect text_rect(8, 0, metrics.horizontalAdvance(caption), metrics.height());
        // Clears the piece of frame behind the caption, so this must come after the frame and
        // before the text.
        painter.fillRect(text_rect, ColorToQColor(owner_->Color(), pal));
        painter.setFont(font);
        painter.setPen(ColorToQColor(owner_->Font().Color, pal));
        painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
      }
    });
  }

 private:
  // Not owned: the owner holds this widget and deletes it in ~TWinControl.
  TGroupBox* owner_;
};

}  // namespace

// "Save & exit" becomes "Save && exit", which Qt shows with a single ampersand.
QString PlainCaption(std::string_view caption) {
  QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  return text;
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// Only the parent's list is corrected here; no change hook runs, since the derived parts are
// already destroyed. A parent that dies first has set parent_ to null, so its list is not touched.
TControl::~TControl() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Both child lists and parent_ are up to date before ParentChanged runs, because the hooks look at
// the new parent and count its children. Font and colour are announced afterwards, and just where
// they are inherited, as a control's own values do not depend on the parent.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  TWinControl* old_parent = parent_;
  if (old_parent != nullptr) {
    auto& siblings = old_parent->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->controls_.push_back(this);
  ParentChanged(old_parent);
  if (parent_font_) EffectiveFontChanged();
  if (parent_color_) EffectiveColorChanged();
}

TCustomForm* TControl::ParentForm() const {
  // The search starts at the control itself, so a form is its own ParentForm.
  for (const TControl* control = this; control != nullptr; control = control->parent_) {
    if (auto* form = dynamic_cast<const TCustomForm*>(control))
      return const_cast<TCustomForm*>(form);
  }
  return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Constraining comes before the comparison. This lets AdjustBounds pass the current bounds and
  // still get a new size when the caption or font has changed, while a call that changes nothing
  // ends at the next line without a repaint.
  ConstrainBounds(width, height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const QRect old_bounds = BoundsRect();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged(old_bounds);
}

const TFont& TControl::Font() const {
  // Climbs to the nearest ancestor with a font of its own. At the top, where there is no parent,
  // font_ is used even while parent_font_ holds.
  if (parent_font_ && parent_ != nullptr) return parent_->Font();
  return font_;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  parent_font_ = false;
  EffectiveFontChanged();
}

TColor TControl::Color() const {
  if (parent_color_ && parent_ != nullptr) return parent_->Color();
  return color_;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  parent_color_ = false;
  EffectiveColorChanged();
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  CursorChanged();
}

void TControl::SetAccessibleName(std::string_view name) {
  if (name == accessible_name_) return;
  accessible_name_ = name;
  AccessibleNameChanged();
}

void TControl::ConstrainBounds(int&, int&) const {}
void TControl::BoundsChanged(const QRect&) {}
void TControl::FontChanged() {}
void TControl::ColorChanged() {}
void TControl::ParentChanged(TWinControl*) {}

// Walks down the tree after a change and stops at children with their own font, whose subtrees
// cannot be affected through them. Nothing is cached: each notified control reads Font() afresh.
void TControl::EffectiveFontChanged() {
  FontChanged();
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : container->controls_)
      if (child->parent_font_) child->EffectiveFontChanged();
  }
}

void TControl::EffectiveColorChanged() {
  ColorChanged();
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : container->controls_)
      if (child->parent_color_) child->EffectiveColorChanged();
  }
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

void TGraphicControl::Invalidate() const {
  if (Parent() != nullptr && Parent()->ClientWidget() != nullptr)
    Parent()->ClientWidget()->update(BoundsRect());
}

void TGraphicControl::BoundsChanged(const QRect& old_bounds) {
  // The area left behind needs repainting as well as the new one, since the parent's widget holds
  // the pixels of both.
  if (Parent() != nullptr && Parent()->ClientWidget() != nullptr)
    Parent()->ClientWidget()->update(old_bounds);
  Invalidate();
}

void TGraphicControl::ParentChanged(TWinControl* old_parent) {
  if (old_parent != nullptr && old_parent->ClientWidget() != nullptr)
    old_parent->ClientWidget()->update(BoundsRect());
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner), widget_(widget) {}

// The form must forget this control while its widget still exists, so that the event filter can be
// taken off. The children are detached, not deleted, which keeps their destructors away from this
// control's list. Deleting the widget also destroys the Qt widgets inside it; the children's
// QPointers then become null, so nothing is deleted twice.
TWinControl::~TWinControl() {
  if (TCustomForm* form = ParentForm()) form->ControlRemoved(this);
  for (TControl* child : controls_) child->parent_ = nullptr;
  delete widget_.data();
}

TCustomForm::TCustomForm(TComponent* AOwner, QWidget* window)
    : TWinControl(AOwner, window), event_watcher_(window) {}

void TCustomForm::ControlInserted(TWinControl* control) {
  if (control == this || control->Widget() == nullptr) return;
  controls_by_widget_[control->Widget()] = control;
  control->Widget()->installEventFilter(event_watcher_);
}

void TCustomForm::ControlRemoved(TWinControl* control) {
  if (control == this) return;
  // Without this, ActiveControl would return a pointer to a control that has left the form or been
  // destroyed.
  if (focused_control_ == control) focused_control_ = nullptr;
  // The search goes by control and not by key, because Widget() may already be null when Qt
  // destroyed the widget first.
  for (auto it = controls_by_widget_.begin(); it != controls_by_widget_.end();) {
    if (it->second == control) {
      if (control->Widget() != nullptr) control->Widget()->removeEventFilter(event_watcher_);
      it = controls_by_widget_.erase(it);
    } else {
      ++it;
    }
  }
}

TWinControl* TCustomForm::ControlOfWidget(const QObject* widget) const {
  const auto found = controls_by_widget_.find(widget);
  return found != controls_by_widget_.end() ? found->second : nullptr;
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* child : controls_)
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) list.push_back(windowed);
  // The stable sort keeps creation order among equal tab orders: children created with orders 2,
  // 0, 0 come out as second, third, first.
  std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
    return a->tab_order_ < b->tab_order_;
  });
  return list;
}

bool TWinControl::CanFocus() const {
  if (widget_ == nullptr || widget_->focusPolicy() == Qt::NoFocus) return false;
  // Visibility is judged relative to the window, so a control on a form not yet shown can still
  // qualify. TabStop plays no part here.
  return widget_->isEnabled() && widget_->isVisibleTo(widget_->window());
}

void TWinControl::SetFocus() {
  if (widget_ != nullptr) widget_->setFocus(Qt::OtherFocusReason);
}

void TWinControl::Entered(Qt::FocusReason, bool) {}

void TWinControl::BoundsChanged(const QRect&) {
  if (widget_ != nullptr) widget_->setGeometry(BoundsRect());
}

void TWinControl::FontChanged() {
  if (widget_ != nullptr) widget_->setFont(ToQFont(Font()));
}

void TWinControl::ColorChanged() {
  if (widget_ != nullptr) widget_->update();
}

void TWinControl::CursorChanged() {
  if (widget_ == nullptr) return;
  if (Cursor() == TCursor::crDefault) {
    // Removing the widget's cursor lets it show its parent widget's again, which setting an arrow
    // would not do.
    widget_->unsetCursor();
  } else {
    widget_->setCursor(ToQtCursor(Cursor()));
  }
}

void TWinControl::AccessibleNameChanged() {
  if (widget_ != nullptr) widget_->setAccessibleName(QString::fromStdString(AccessibleName()));
}

void TWinControl::ParentChanged(TWinControl* old_parent) {
  if (old_parent != nullptr) {
    // The old form has to be found through old_parent, as ParentForm() already follows the new
    // parent.
    if (TCustomForm* form = old_parent->ParentForm()) form->ControlRemoved(this);
  }
  if (widget_ == nullptr) return;
  if (Parent() == nullptr) {
    // Without a parent the widget becomes a hidden top-level widget; it stays owned by this
    // control.
    widget_->setParent(nullptr);
    return;
  }
  // The control is already in its parent's list, hence the minus 1: the third windowed child gets
  // tab order 2. An order that was set before, or kept from an earlier parent, is left alone.
  if (tab_order_ < 0) tab_order_ = static_cast<int>(Parent()->TabList().size()) - 1;
  widget_->setParent(Parent()->ClientWidget());
  widget_->setGeometry(BoundsRect());
  // Qt hides a widget when its parent changes, so it must be shown again.
  widget_->show();
  if (TCustomForm* form = ParentForm()) form->ControlInserted(this);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}

TLabel::~TLabel() {
  if (accessible_id_ != 0) QAccessible::deleteAccessibleInterface(accessible_id_);
}

// The object is made on demand and remembered by its id. While the name or parent is missing
// nothing is stored, so a later call can still succeed; once made, it is returned even if the name
// is emptied.
QAccessibleInterface* TLabel::AccessibleInterface() const {
  if (accessible_id_ != 0) return QAccessible::accessibleInterface(accessible_id_);
  if (AccessibleName().empty() || Parent() == nullptr) return nullptr;
  QAccessibleInterface* iface = NewLabelAccessible(this);
  if (iface != nullptr) accessible_id_ = QAccessible::registerAccessibleInterface(iface);
  return iface;
}

void TLabel::SetCaption(std::string_view caption) {
  if (caption == caption_) return;
  // Copied before caption_ is overwritten, since the announcement needs both texts.
  const QString old_text = QString::fromStdString(caption_);
  caption_ = caption;
  AdjustBounds();
  // Needed besides AdjustBounds, which repaints nothing when the new text happens to have the same
  // size.
  Invalidate();
  // Only once a screen reader has seen the label: before that, nobody needs to hear of it.
  if (accessible_id_ != 0) {
    TellCaptionChanged(QAccessible::accessibleInterface(accessible_id_), old_text,
                       QString::fromStdString(caption_));
  }
}

void TLabel::AccessibleNameChanged() {
  if (accessible_id_ == 0) return;
  TellNameChanged(QAccessible::accessibleInterface(accessible_id_));
}

// Turning it off keeps the size last measured.
void TLabel::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  AdjustBounds();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TLabel::ConstrainBounds(int& width, int& height) const {
  // While the layout is read, caption, font and size arrive one by one: measured once at the end.
  if (!auto_size_ || Loading()) return;
  const QFontMetrics metrics(ToQFont(Font()));
  width = metrics.horizontalAdvance(QString::fromStdString(caption_));
  height = metrics.height();
}

void TLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::Paint(QPainter& painter, const QPalette& palette) const {
  const QRect area(0, 0, Width(), Height());
  // The background is filled even for an empty caption.
  painter.fillRect(area, ColorToQColor(Color(), palette));
  if (caption_.empty()) return;
  painter.setFont(ToQFont(Font()));
  painter.setPen(ColorToQColor(Font().Color, palette));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs,
                   QString::fromStdString(caption_));
}

// ---------------------------------------------------------------------------------------------
// TShape

void TShape::SetShape(TShapeType shape) {
  shape_ = shape;
  Invalidate();
}

void TShape::SetPenColor(TColor color) {
  pen_color_ = color;
  Invalidate();
}

void TShape::SetBrushColor(TColor color) {
  brush_color_ = color;
  Invalidate();
}

void TShape::Paint(QPainter& painter, const QPalette& palette) const {
  // The figure starts at P div 2 and is Width - P + 1 by Height - P + 1, right and bottom
  // ends excluded; the pen width P is 1.
  constexpr int kPenWidth = 1;
  int x = kPenWidth / 2;
  int y = x;
  int w = Width() - kPenWidth + 1;
  int h = Height() - kPenWidth + 1;
  if (shape_ == TShapeType::stCircle) {
    // The circle takes the shorter side and is centred on the longer. For 20 by 11, s is 11, x
    // becomes 4 and y stays 0; the figure below is then 10 by 10 and its stroke covers columns 4
    // to 14, which is 11 pixels.
    const int s = std::min(w, h);
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = s;
    h = s;
  }
  if (w <= 0 || h <= 0) return;
  // The one-pixel overhang that the figure's size allows for holds for aliased drawing, so
  // antialiasing must stay off.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(ColorToQColor(pen_color_, palette));
  pen.setWidth(kPenWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(ColorToQColor(brush_color_, palette));
  // Qt strokes an aliased QRect one pixel beyond its right and bottom edges.
  const QRect figure(x, y, w - 1, h - 1);
  if (shape_ == TShapeType::stCircle) {
    painter.drawEllipse(figure);
  } else {
    painter.drawRect(figure);
  }
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, new Entry) {
  SetTabStop(true);
  // This also ends ParentColor, so later colour changes of the parent do not reach the field.
  SetColor(clWindow);
}

Entry* TEdit::Field() const { return static_cast<Entry*>(Widget()); }

std::string TEdit::Text() const {
  return Field() != nullptr ? Field()->text().toStdString() : std::string();
}

void TEdit::SetText(std::string_view text) {
  if (Field() != nullptr)
    Field()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TEdit::Entered(Qt::FocusReason reason, bool returning) {
  // Focus that returns with the window leaves the user's caret and selection as they were, and a
  // mouse click places the caret itself.
  if (reason != Qt::MouseFocusReason && !returning && Field() != nullptr) Field()->selectAll();
}

void TEdit::ConstrainBounds(int&, int& height) const {
  // Line height of the font plus eight thin borders of one pixel.
  height = TextHeight(Font()) + 8;
}

void TEdit::FontChanged() {
  TWinControl::FontChanged();
  // The height depends on the font, so the bounds are constrained again once the widget has the
  // new font.
  AdjustBounds();
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, new GroupBoxWidget(this)) {}

void TGroupBox::SetCaption(std::string_view caption) {
  caption_ = caption;
  // The widget's paintEvent draws the unchanged caption_; the doubled form goes just to Qt's own
  // title.
  if (auto* box = static_cast<QGroupBox*>(Widget())) box->setTitle(PlainCaption(caption));
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

void RadioWidget::nextCheckState() {
  // Replaces Qt's own toggling on a click, so that checked_, the tab stops and the siblings change
  // together with the button. Clicking a checked button leaves it checked.
  Dispatch([this] { owner_->SetChecked(true); });
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, new RadioWidget(this)) {}

QRadioButton* TRadioButton::Button() const { return static_cast<QRadioButton*>(Widget()); }

void TRadioButton::SetCaption(std::string_view caption) {
  caption_ = caption;
  if (Button() != nullptr) Button()->setText(PlainCaption(caption));
}

void TRadioButton::SetChecked(bool checked) {
  // Done before the early return, so the widget is told the state even when checked_ already
  // matches.
  if (Button() != nullptr) Button()->setChecked(checked);
  if (checked == checked_) return;
  checked_ = checked;
  SetTabStop(checked);
  // Unchecking a sibling does not enter this loop, so the recursion is one level deep. If A is
  // checked and B gets SetChecked(true), B becomes the tab stop, then A is unchecked and stops
  // being one.
  if (checked && Parent() != nullptr) {
    for (TControl* sibling : Parent()->Controls()) {
      auto* radio = dynamic_cast<TRadioButton*>(sibling);
      if (radio != nullptr && radio != this) radio->SetChecked(false);
    }
  }
}

void TRadioButton::Entered(Qt::FocusReason reason, bool returning) {
  // A mouse press alone must not check the button, as the click does that on release.
  if (reason != Qt::MouseFocusReason && !returning && !checked_) SetChecked(true);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new QPushButton) {
  SetTabStop(true);
  // Keeps Qt from making the focused button the default by itself; SetActive decides which button
  // shows the frame.
  PushButton()->setAutoDefault(false);
  // The push button is the connection's context, so the connection ends with the widget, which the
  // control deletes in its destructor; the captured pointer is not used after that.
  QObject::connect(PushButton(), &QPushButton::clicked, PushButton(),
                   [this] { Dispatch([this] { Click(); }); });
}

QPushButton* TButton::PushButton() const { return static_cast<QPushButton*>(Widget()); }

void TButton::SetCaption(std::string_view caption) {
  caption_ = caption;
  if (PushButton() != nullptr) PushButton()->setText(PlainCaption(caption));
}

void TButton::SetDefault(bool value) {
  default_ = value;
  TCustomForm* form = ParentForm();
  const TWinControl* focused = form != nullptr ? form->ActiveControl() : nullptr;
  // While some button has the focus, the frame belongs to it, so only default_ is recorded. With
  // no form, or with the focus on another kind of control, the change shows at once.
  if (dynamic_cast<const TButton*>(focused) == nullptr) SetActive(value);
}

void TButton::SetActive(bool active) {
  active_ = active;
  if (PushButton() != nullptr) PushButton()->setDefault(active);
}

void TButton::Click() {
  // Without a handler a click does nothing.
  if (OnClick) OnClick(this);
}
