// The layout of Form1: its controls in creation order, which is also the painting order of
// the labels and shapes. Coordinates are pixels at 96 pixels per inch. Accessible names: the
// entries by their quantity and unit, the display and the resistor boxes by what they show;
// buttons, radio buttons and the group box are announced by their captions.
#include "Unit1.h"

namespace {

using C = TControlClass;

constexpr TOwnFont kBold16{.Height = -16, .Style = fsBold};
constexpr TOwnFont kDisplay24{.Height = -24};

constexpr TControlRow kRows[] = {
    {.Class = C::Label, .Name = "Label1", .Parent = "Form1",
     .Left = 16, .Top = 8, .Width = 386, .Height = 13,
     .Caption = "Программа вычислит силу тока на конце проводника с двумя резисторами",
     .Cursor = TCursor::crIBeam},
    // Parallel circuit: wires, junction bars and the two resistor boxes.
    {.Class = C::Shape, .Name = "Shape1", .Parent = "Form1", .Left = 248, .Top = 80, .Width = 41, .Height = 2},
    {.Class = C::Shape, .Name = "Shape2", .Parent = "Form1", .Left = 288, .Top = 56, .Width = 2, .Height = 57},
    {.Class = C::Shape, .Name = "Shape3", .Parent = "Form1", .Left = 288, .Top = 56, .Width = 89, .Height = 2},
    {.Class = C::Shape, .Name = "Shape4", .Parent = "Form1", .Left = 288, .Top = 112, .Width = 89, .Height = 2},
    {.Class = C::Shape, .Name = "Shape5", .Parent = "Form1", .Left = 376, .Top = 56, .Width = 2, .Height = 57},
    {.Class = C::Shape, .Name = "Shape6", .Parent = "Form1", .Left = 376, .Top = 80, .Width = 49, .Height = 2},
    {.Class = C::Shape, .Name = "Shape7", .Parent = "Form1", .Left = 304, .Top = 48, .Width = 57, .Height = 33},
    {.Class = C::Shape, .Name = "Shape8", .Parent = "Form1", .Left = 304, .Top = 96, .Width = 57, .Height = 33},
    // Ammeter: body, display frame, dial, needle, terminals.
    {.Class = C::Shape, .Name = "Shape9", .Parent = "Form1", .Left = 512, .Top = 8, .Width = 177, .Height = 265,
     .BrushColor = clSilver},
    {.Class = C::Shape, .Name = "Shape10", .Parent = "Form1", .Left = 528, .Top = 16, .Width = 145, .Height = 73},
    {.Class = C::Shape, .Name = "Shape11", .Parent = "Form1", .Left = 538, .Top = 104, .Width = 127, .Height = 89,
     .BrushColor = clGray, .Shape = TShapeType::stCircle},
    {.Class = C::Shape, .Name = "Shape12", .Parent = "Form1", .Left = 596, .Top = 104, .Width = 9, .Height = 89,
     .BrushColor = clBlack},
    {.Class = C::Shape, .Name = "Shape13", .Parent = "Form1", .Left = 536, .Top = 216, .Width = 25, .Height = 25,
     .BrushColor = clRed, .PenColor = clRed, .Shape = TShapeType::stCircle},
    {.Class = C::Shape, .Name = "Shape14", .Parent = "Form1", .Left = 568, .Top = 216, .Width = 25, .Height = 25,
     .BrushColor = clBlack, .Shape = TShapeType::stCircle},
    // Texts of the parallel resistor boxes.
    {.Class = C::Label, .Name = "Label3", .Parent = "Form1", .Left = 312, .Top = 56, .Width = 41, .Height = 17,
     .AutoSize = false, .Color = clMenu, .AccessibleName = "R1, параллельное"},
    {.Class = C::Label, .Name = "Label4", .Parent = "Form1", .Left = 315, .Top = 104, .Width = 37, .Height = 17,
     .AutoSize = false, .Color = clMenu, .AccessibleName = "R2, параллельное"},
    // Series circuit: the wire and the two resistor boxes with their texts.
    {.Class = C::Shape, .Name = "Shape15", .Parent = "Form1", .Left = 248, .Top = 200, .Width = 177, .Height = 2},
    {.Class = C::Shape, .Name = "Shape16", .Parent = "Form1", .Left = 272, .Top = 184, .Width = 57, .Height = 33},
    {.Class = C::Shape, .Name = "Shape17", .Parent = "Form1", .Left = 344, .Top = 184, .Width = 57, .Height = 33},
    {.Class = C::Label, .Name = "Label5", .Parent = "Form1", .Left = 280, .Top = 192, .Width = 41, .Height = 17,
     .AutoSize = false, .Color = clMenu, .AccessibleName = "R1, последовательное"},
    {.Class = C::Label, .Name = "Label6", .Parent = "Form1", .Left = 355, .Top = 192, .Width = 37, .Height = 17,
     .AutoSize = false, .Color = clMenu, .AccessibleName = "R2, последовательное"},
    // Headings of the circuits, names and units of the entries.
    {.Class = C::Label, .Name = "Label7", .Parent = "Form1", .Left = 224, .Top = 24, .Width = 72, .Height = 13,
     .Caption = "параллельное"},
    {.Class = C::Label, .Name = "Label8", .Parent = "Form1", .Left = 232, .Top = 152, .Width = 95, .Height = 13,
     .Caption = "последовательное"},
    {.Class = C::Label, .Name = "Label9", .Parent = "Form1", .Left = 32, .Top = 64, .Width = 19, .Height = 20,
     .Caption = "U:", .Font = kBold16},
    {.Class = C::Label, .Name = "Label10", .Parent = "Form1", .Left = 32, .Top = 96, .Width = 29, .Height = 20,
     .Caption = "R1:", .Font = kBold16},
    {.Class = C::Label, .Name = "Label11", .Parent = "Form1", .Left = 32, .Top = 128, .Width = 29, .Height = 20,
     .Caption = "R2:", .Font = kBold16},
    {.Class = C::Label, .Name = "Label12", .Parent = "Form1", .Left = 120, .Top = 64, .Width = 30, .Height = 13,
     .Caption = "Вольт"},
    {.Class = C::Label, .Name = "Label13", .Parent = "Form1", .Left = 120, .Top = 104, .Width = 16, .Height = 13,
     .Caption = "Ом"},
    {.Class = C::Label, .Name = "Label14", .Parent = "Form1", .Left = 120, .Top = 136, .Width = 16, .Height = 13,
     .Caption = "Ом"},
    // The ammeter's display.
    {.Class = C::Label, .Name = "Label2", .Parent = "Form1", .Left = 536, .Top = 24, .Width = 129, .Height = 57,
     .AutoSize = false, .Color = clSkyBlue, .Font = kDisplay24, .AccessibleName = "Сила тока"},
    // Windowed controls.
    {.Class = C::Edit, .Name = "Edit1", .Parent = "Form1", .Left = 64, .Top = 64, .Width = 49, .Height = 25,
     .TabOrder = 0, .AccessibleName = "U, Вольт"},
    {.Class = C::GroupBox, .Name = "GroupBox1", .Parent = "Form1", .Left = 32, .Top = 184, .Width = 137, .Height = 65,
     .Caption = "Тип соединения", .TabOrder = 1},
    {.Class = C::RadioButton, .Name = "RadioButton1", .Parent = "GroupBox1", .Left = 8, .Top = 16, .Width = 113, .Height = 17,
     .Caption = "последовательное", .Checked = true, .TabOrder = 0, .TabStop = true},
    {.Class = C::RadioButton, .Name = "RadioButton2", .Parent = "GroupBox1", .Left = 8, .Top = 32, .Width = 113, .Height = 25,
     .Caption = "параллельное", .TabOrder = 1},
    {.Class = C::Edit, .Name = "Edit2", .Parent = "Form1", .Left = 64, .Top = 96, .Width = 49, .Height = 25,
     .TabOrder = 2, .AccessibleName = "R1, Ом"},
    {.Class = C::Button, .Name = "Button1", .Parent = "Form1", .Left = 608, .Top = 208, .Width = 73, .Height = 25,
     .Caption = "считать", .Default = true, .TabOrder = 3, .OnClick = "Button1Click"},
    {.Class = C::Edit, .Name = "Edit3", .Parent = "Form1", .Left = 64, .Top = 128, .Width = 49, .Height = 25,
     .TabOrder = 4, .AccessibleName = "R2, Ом"},
    {.Class = C::Button, .Name = "Button2", .Parent = "Form1", .Left = 608, .Top = 240, .Width = 73, .Height = 25,
     .Caption = "Выход", .TabOrder = 5, .OnClick = "Button2Click"},
};

}  // namespace

const TFormLayout kForm1Layout{
    .Name = "Form1",
    .Caption = "Vuzurivov",
    .Left = 192, .Top = 114, .Width = 713, .Height = 319,
    .Color = clBtnFace,
    .Font = TFont{.Name = "MS Sans Serif", .Height = -11, .Style = 0, .Color = clWindowText},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .Controls = kRows,
};
