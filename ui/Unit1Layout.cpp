// The layout of Form1: its controls in creation order, which is also the painting order of
// the labels and shapes. Coordinates are pixels at 96 pixels per inch. Accessible names: the
// entries by their quantity and unit, the display and the resistor boxes by what they show;
// buttons, radio buttons and the group box are announced by their captions.
#include "Unit1.h"

namespace {

using Label = TLabelRow<TForm1>;
using Shape = TShapeRow<TForm1>;
using Edit = TEditRow<TForm1>;
using GroupBox = TGroupBoxRow<TForm1>;
using RadioButton = TRadioButtonRow<TForm1>;
using Button = TButtonRow<TForm1>;

// The field of Form1 that receives the control, and the control's name: the field's.
#define FIELD(name) .Field = &TForm1::name, .Name = #name

// A negative height measures the characters without their internal leading, so -16 at 96 pixels
// per inch is 16 * 72 / 96 = 12 points. The rows that use it, Label9 to Label11, are therefore 20
// pixels high, against 13 for the plain captions. There is little room to enlarge it: "R1:" starts
// at 32 and is 29 wide, so it ends at 61, three pixels before Edit2 at 64.
constexpr TOwnFont kBold16{.Height = -16, .Style = fsBold};
// By the same rule -24 is 24 * 72 / 96 = 18 points. Only Label2 uses it, the label that receives
// the Output::Current text. That row turns AutoSize off and fixes a box of 129 by 57 pixels, so
// the coloured display keeps its size whether it is empty or holds a long number. A larger height
// has to be checked against that box, because the label will not grow with its text.
constexpr TOwnFont kDisplay24{.Height = -24};

// Row order matters where controls overlap. Shape3 runs from 288 to 377 at height 56 and passes
// behind Shape7, which spans 304 to 361, so the wire must come before the box, and Label3 after
// both. Parents are given as strings, so renaming a field changes its own name through FIELD but
// not the Parent entries that refer to it. Positions count from the parent: RadioButton1 at 8, 16
// inside GroupBox1 at 32, 184 appears at about 40, 200 on the form. TabOrder likewise restarts
// within each parent, running 0 to 5 on the form and 0 to 1 in the group.
constexpr TControlRow<TForm1> kRows[] = {
    Label{FIELD(Label1), .Parent = "Form1", .Left = 16, .Top = 8, .Width = 386, .Height = 13,
          .Caption = "Программа вычислит силу тока на конце проводника с двумя резисторами",
          .Cursor = TCursor::crIBeam},
    // Parallel circuit: wires, junction bars and the two resistor boxes.
    Shape{FIELD(Shape1), .Parent = "Form1", .Left = 248, .Top = 80, .Width = 41, .Height = 2},
    Shape{FIELD(Shape2), .Parent = "Form1", .Left = 288, .Top = 56, .Width = 2, .Height = 57},
    Shape{FIELD(Shape3), .Parent = "Form1", .Left = 288, .Top = 56, .Width = 89, .Height = 2},
    Shape{FIELD(Shape4), .Parent = "Form1", .Left = 288, .Top = 112, .Width = 89, .Height = 2},
    Shape{FIELD(Shape5), .Parent = "Form1", .Left = 376, .Top = 56, .Width = 2, .Height = 57},
    Shape{FIELD(Shape6), .Parent = "Form1", .Left = 376, .Top = 80, .Width = 49, .Height = 2},
    Shape{FIELD(Shape7), .Parent = "Form1", .Left = 304, .Top = 48, .Width = 57, .Height = 33},
    Shape{FIELD(Shape8), .Parent = "Form1", .Left = 304, .Top = 96, .Width = 57, .Height = 33},
    // Ammeter: body, display frame, dial, needle, terminals.
    Shape{FIELD(Shape9), .Parent = "Form1", .Left = 512, .Top = 8, .Width = 177, .Height = 265,
          .BrushColor = clSilver},
    Shape{FIELD(Shape10), .Parent = "Form1", .Left = 528, .Top = 16, .Width = 145, .Height = 73},
    Shape{FIELD(Shape11), .Parent = "Form1", .Left = 538, .Top = 104, .Width = 127, .Height = 89,
          .BrushColor = clGray, .Shape = TShapeType::stCircle},
    Shape{FIELD(Shape12), .Parent = "Form1", .Left = 596, .Top = 104, .Width = 9, .Height = 89,
          .BrushColor = clBlack},
    Shape{FIELD(Shape13), .Parent = "Form1", .Left = 536, .Top = 216, .Width = 25, .Height = 25,
          .BrushColor = clRed, .PenColor = clRed, .Shape = TShapeType::stCircle},
    Shape{FIELD(Shape14), .Parent = "Form1", .Left = 568, .Top = 216, .Width = 25, .Height = 25,
          .BrushColor = clBlack, .Shape = TShapeType::stCircle},
    // Texts of the parallel resistor boxes.
    Label{FIELD(Label3), .Parent = "Form1", .Left = 312, .Top = 56, .Width = 41, .Height = 17,
          .AutoSize = false, .Color = clMenu, .AccessibleName = "R1, параллельное"},
    Label{FIELD(Label4), .Parent = "Form1", .Left = 315, .Top = 104, .Width = 37, .Height = 17,
          .AutoSize = false, .Color = clMenu, .AccessibleName = "R2, параллельное"},
    // Series circuit: the wire and the two resistor boxes with their texts.
    Shape{FIELD(Shape15), .Parent = "Form1", .Left = 248, .Top = 200, .Width = 177, .Height = 2},
    Shape{FIELD(Shape16), .Parent = "Form1", .Left = 272, .Top = 184, .Width = 57, .Height = 33},
    Shape{FIELD(Shape17), .Parent = "Form1", .Left = 344, .Top = 184, .Width = 57, .Height = 33},
    Label{FIELD(Label5), .Parent = "Form1", .Left = 280, .Top = 192, .Width = 41, .Height = 17,
          .AutoSize = false, .Color = clMenu, .AccessibleName = "R1, последовательное"},
    Label{FIELD(Label6), .Parent = "Form1", .Left = 355, .Top = 192, .Width = 37, .Height = 17,
          .AutoSize = false, .Color = clMenu, .AccessibleName = "R2, последовательное"},
    // Headings of the circuits, names and units of the entries.
    Label{FIELD(Label7), .Parent = "Form1", .Left = 224, .Top = 24, .Width = 72, .Height = 13,
          .Caption = "параллельное"},
    Label{FIELD(Label8), .Parent = "Form1", .Left = 232, .Top = 152, .Width = 95, .Height = 13,
          .Caption = "последовательное"},
    Label{FIELD(Label9), .Parent = "Form1", .Left = 32, .Top = 64, .Width = 19, .Height = 20,
          .Caption = "U:", .Font = kBold16},
    Label{FIELD(Label10), .Parent = "Form1", .Left = 32, .Top = 96, .Width = 29, .Height = 20,
          .Caption = "R1:", .Font = kBold16},
    Label{FIELD(Label11), .Parent = "Form1", .Left = 32, .Top = 128, .Width = 29, .Height = 20,
          .Caption = "R2:", .Font = kBold16},
    Label{FIELD(Label12), .Parent = "Form1", .Left = 120, .Top = 64, .Width = 30, .Height = 13,
          .Caption = "Вольт"},
    Label{FIELD(Label13), .Parent = "Form1", .Left = 120, .Top = 104, .Width = 16, .Height = 13,
          .Caption = "Ом"},
    Label{FIELD(Label14), .Parent = "Form1", .Left = 120, .Top = 136, .Width = 16, .Height = 13,
          .Caption = "Ом"},
    // The ammeter's display.
    Label{FIELD(Label2), .Parent = "Form1", .Left = 536, .Top = 24, .Width = 129, .Height = 57,
          .AutoSize = false, .Color = clSkyBlue, .Font = kDisplay24, .AccessibleName = "Сила тока"},
    // Windowed controls.
    Edit{FIELD(Edit1), .Parent = "Form1", .Left = 64, .Top = 64, .Width = 49, .Height = 25,
         .AccessibleName = "U, Вольт", .TabOrder = 0},
    GroupBox{FIELD(GroupBox1), .Parent = "Form1", .Left = 32, .Top = 184, .Width = 137,
             .Height = 65, .Caption = "Тип соединения", .TabOrder = 1},
    RadioButton{FIELD(RadioButton1), .Parent = "GroupBox1", .Left = 8, .Top = 16, .Width = 113,
                .Height = 17, .Caption = "последовательное", .Checked = true, .TabOrder = 0,
                .TabStop = true},
    RadioButton{FIELD(RadioButton2), .Parent = "GroupBox1", .Left = 8, .Top = 32, .Width = 113,
                .Height = 25, .Caption = "параллельное", .TabOrder = 1},
    Edit{FIELD(Edit2), .Parent = "Form1", .Left = 64, .Top = 96, .Width = 49, .Height = 25,
         .AccessibleName = "R1, Ом", .TabOrder = 2},
    Button{FIELD(Button1), .Parent = "Form1", .Left = 608, .Top = 208, .Width = 73, .Height = 25,
           .Caption = "считать", .Default = true, .OnClick = &TForm1::Button1Click, .TabOrder = 3},
    Edit{FIELD(Edit3), .Parent = "Form1", .Left = 64, .Top = 128, .Width = 49, .Height = 25,
         .AccessibleName = "R2, Ом", .TabOrder = 4},
    Button{FIELD(Button2), .Parent = "Form1", .Left = 608, .Top = 240, .Width = 73, .Height = 25,
           .Caption = "Выход", .OnClick = &TForm1::Button2Click, .TabOrder = 5},
};

#undef FIELD

}  // namespace

// Unit1.h declares this object extern, which gives it external linkage although it is const;
// without that declaration in view it would be local to this file and the TForm1 constructor could
// not link to it. kRows stays private and is reached only through Controls. The frame has to hold
// the outermost control: Shape9 ends at 512 + 177 = 689 across and 8 + 265 = 273 down, within 713
// by 319. PixelsPerInch states the density for which the coordinates and font heights were
// written, so they must change together. TextHeight matches the 13 pixel height of the plain
// captions in this font.
const TFormLayout<TForm1> kForm1Layout{
    .Frame =
        {
            .Name = "Form1",
            .Caption = "Vuzurivov",
            .Left = 192,
            .Top = 114,
            .Width = 713,
            .Height = 319,
            .Color = clBtnFace,
            .Font =
                TFont{.Name = "MS Sans Serif", .Height = -11, .Style = 0, .Color = clWindowText},
            .PixelsPerInch = 96,
            .TextHeight = 13,
        },
    .Controls = kRows,
};
