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
//          .Caption = "считать", .Default = true, .TabOrder = 3, .OnClick = &TForm1::Button1Click},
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

// An own colour or font replaces the parent's (ParentColor, ParentFont); without one the
// control keeps its parent's. Without a tab order a windowed control comes after its
// siblings created before it; without a tab stop it keeps its kind's own.

template <class F>
struct TLabelRow {
  TLabel* F::*Field;
  std::string_view Name, Parent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string_view Caption = {};
  TCursor Cursor = TCursor::crDefault;
  bool AutoSize = true;
  std::optional<TColor> Color = {};
  std::optional<TOwnFont> Font = {};
  // Without it, a label is not announced at all.
  std::string_view AccessibleName = {};
};

template <class F>
struct TShapeRow {
  TShape* F::*Field;
  std::string_view Name, Parent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TCursor Cursor = TCursor::crDefault;
  TColor BrushColor = clWhite;
  TColor PenColor = clBlack;
  TShapeType Shape = TShapeType::stRectangle;
};

template <class F>
struct TEditRow {
  TEdit* F::*Field;
  std::string_view Name, Parent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TCursor Cursor = TCursor::crDefault;
  std::optional<TColor> Color = {};
  std::optional<TOwnFont> Font = {};
  std::optional<int> TabOrder = {};
  std::optional<bool> TabStop = {};
  std::string_view AccessibleName = {};
};

// Buttons, radio buttons and the group box are announced by their captions unless they have
// an accessible name.
template <class F>
struct TGroupBoxRow {
  TGroupBox* F::*Field;
  std::string_view Name, Parent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string_view Caption = {};
  TCursor Cursor = TCursor::crDefault;
  std::optional<TColor> Color = {};
  std::optional<TOwnFont> Font = {};
  std::optional<int> TabOrder = {};
  std::optional<bool> TabStop = {};
  std::string_view AccessibleName = {};
};

template <class F>
struct TRadioButtonRow {
  TRadioButton* F::*Field;
  std::string_view Name, Parent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string_view Caption = {};
  TCursor Cursor = TCursor::crDefault;
  std::optional<TColor> Color = {};
  std::optional<TOwnFont> Font = {};
  bool Checked = false;
  std::optional<int> TabOrder = {};
  std::optional<bool> TabStop = {};  // a radio button is a tab stop while it is checked
  std::string_view AccessibleName = {};
};

template <class F>
struct TButtonRow {
  TButton* F::*Field;
  std::string_view Name, Parent;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string_view Caption = {};
  TCursor Cursor = TCursor::crDefault;
  std::optional<TOwnFont> Font = {};
  bool Default = false;
  std::optional<int> TabOrder = {};
  std::optional<bool> TabStop = {};
  void (F::*OnClick)(TObject* Sender) = nullptr;
  std::string_view AccessibleName = {};
};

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
