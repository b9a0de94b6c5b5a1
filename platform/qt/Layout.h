// The stored layout of a form F: one row per control in creation order. A row is of the kind
// of its control (TLabelRow, TShapeRow, TEditRow, TGroupBoxRow, TRadioButtonRow, TButtonRow)
// and holds only the settings that kind has, left at their defaults unless they differ; it
// names the field of F that receives the control, the control's name, its parent (the form's
// name, or a windowed control created earlier) and its position and size. A button's row
// names the method of F that handles its click. A row may give the control an accessible
// name, for screen readers; nothing visible depends on it.
//
//   using Button = TButtonRow<TForm1>;
//   Button{.Field = &TForm1::Button1, .Name = "Button1", .Parent = "Form1",
//          .Left = 608, .Top = 208, .Width = 73, .Height = 25,
//          .Caption = "считать", .Default = true, .OnClick = &TForm1::Button1Click, .TabOrder = 3},
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "Controls.h"
#include "Graphics.h"

// An own font: "MS Sans Serif" in clWindowText at the given height and style.
struct TOwnFont {
  int Height;
  TFontStyles Style = 0;
};

// Every row begins with the field of F that receives the control, the control's name, its
// parent and its bounds.
#define VUZ_ROW_PLACE(Control)   \
  Control* F::*Field;            \
  std::string_view Name, Parent; \
  int Left = 0, Top = 0, Width = 0, Height = 0
// An own colour or font replaces the parent's (ParentColor, ParentFont); without one the
// control keeps its parent's.
#define VUZ_ROW_LOOKS                  \
  TCursor Cursor = TCursor::crDefault; \
  std::optional<TColor> Color = {};    \
  std::optional<TOwnFont> Font = {};   \
  std::string_view AccessibleName = {}
// Without a tab order a windowed control comes after its siblings created before it; without
// a tab stop it keeps its kind's own (a radio button is a tab stop while it is checked).
#define VUZ_ROW_TABS                \
  std::optional<int> TabOrder = {}; \
  std::optional<bool> TabStop = {}

// A label without an accessible name is not announced at all.
template <class F>
struct TLabelRow {
  VUZ_ROW_PLACE(TLabel);
  std::string_view Caption = {};
  bool AutoSize = true;
  VUZ_ROW_LOOKS;
};

template <class F>
struct TShapeRow {
  VUZ_ROW_PLACE(TShape);
  TColor BrushColor = clWhite;
  TColor PenColor = clBlack;
  TShapeType Shape = TShapeType::stRectangle;
  TCursor Cursor = TCursor::crDefault;
};

template <class F>
struct TEditRow {
  VUZ_ROW_PLACE(TEdit);
  VUZ_ROW_LOOKS;
  VUZ_ROW_TABS;
};

// Buttons, radio buttons and the group box are announced by their captions unless they have
// an accessible name.
template <class F>
struct TGroupBoxRow {
  VUZ_ROW_PLACE(TGroupBox);
  std::string_view Caption = {};
  VUZ_ROW_LOOKS;
  VUZ_ROW_TABS;
};

template <class F>
struct TRadioButtonRow {
  VUZ_ROW_PLACE(TRadioButton);
  std::string_view Caption = {};
  bool Checked = false;
  VUZ_ROW_LOOKS;
  VUZ_ROW_TABS;
};

template <class F>
struct TButtonRow {
  VUZ_ROW_PLACE(TButton);
  std::string_view Caption = {};
  bool Default = false;
  void (F::*OnClick)(TObject* Sender) = nullptr;
  TCursor Cursor = TCursor::crDefault;
  std::optional<TOwnFont> Font = {};
  std::string_view AccessibleName = {};
  VUZ_ROW_TABS;
};

#undef VUZ_ROW_PLACE
#undef VUZ_ROW_LOOKS
#undef VUZ_ROW_TABS

template <class F>
using TControlRow = std::variant<TLabelRow<F>, TShapeRow<F>, TEditRow<F>, TGroupBoxRow<F>,
                                 TRadioButtonRow<F>, TButtonRow<F>>;

// The form itself: its name and caption, its outer frame on the screen, its colour and font,
// and the screen the layout is made for.
struct TFormFrame {
  std::string_view Name;
  std::string_view Caption;
  int Left, Top, Width, Height;  // outer frame on the screen
  TColor Color;
  TFont Font;
  int PixelsPerInch;  // the screen resolution the layout is made for
  int TextHeight;     // the form font's text height the layout is made for
};

template <class F>
struct TFormLayout {
  TFormFrame Frame;
  std::span<const TControlRow<F>> Controls;
};
