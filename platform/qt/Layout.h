// The stored layout of a form: one row per control in creation order, with its class, name,
// parent, position, size and the settings that differ from the defaults. A row names its
// event handler; the form class registers its handlers under their names. A row may give the
// control an accessible name, for screen readers; nothing visible depends on it.
//
//   {.Class = TControlClass::Button, .Name = "Button1", .Parent = "Form1",
//    .Left = 608, .Top = 208, .Width = 73, .Height = 25,
//    .Caption = "считать", .Default = true, .TabOrder = 3, .OnClick = "Button1Click"},
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "Controls.h"
#include "Graphics.h"

enum class TControlClass { Label, Shape, Edit, GroupBox, RadioButton, Button };

// An own font: "MS Sans Serif" in clWindowText at the given height and style.
struct TOwnFont {
  int Height;
  TFontStyles Style = 0;
};

struct TControlRow {
  TControlClass Class;
  std::string_view Name;
  std::string_view Parent;  // the form's name, or a windowed control created earlier
  int Left = 0, Top = 0, Width = 0, Height = 0;

  std::optional<std::string_view> Caption = {};
  std::optional<TCursor> Cursor = {};
  std::optional<bool> AutoSize = {};
  std::optional<TColor> Color = {};  // own colour
  std::optional<TOwnFont> Font = {};  // own font
  std::optional<TColor> BrushColor = {};
  std::optional<TColor> PenColor = {};
  std::optional<TShapeType> Shape = {};
  std::optional<bool> Checked = {};
  std::optional<bool> Default = {};
  std::optional<int> TabOrder = {};
  std::optional<bool> TabStop = {};
  std::string_view OnClick = {};  // name of a registered handler
  // What a screen reader announces the control by; without it, buttons, radio buttons and the
  // group box are announced by their captions, and labels are not announced at all.
  std::optional<std::string_view> AccessibleName = {};
};

struct TFormLayout {
  std::string_view Name;
  std::string_view Caption;
  int Left, Top, Width, Height;  // outer frame on the screen
  TColor Color;
  TFont Font;
  int PixelsPerInch;  // the screen resolution the layout is made for
  int TextHeight;     // the form font's text height the layout is made for
  std::span<const TControlRow> Controls;
};
