// The main window "Vuzurivov": entries for U, R1 and R2, the connection choice, the drawn
// parallel and series circuits and the drawn ammeter with the two commands.
#pragma once

#include "Application.h"
#include "Controls.h"
#include "Forms.h"
#include "Layout.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);

  TEdit* Edit1;
  TGroupBox* GroupBox1;
  TRadioButton* RadioButton1;
  TRadioButton* RadioButton2;
  TEdit* Edit2;
  TLabel* Label1;
  TShape* Shape1;
  TShape* Shape2;
  TShape* Shape3;
  TShape* Shape4;
  TShape* Shape5;
  TShape* Shape6;
  TShape* Shape7;
  TShape* Shape8;
  TShape* Shape9;
  TShape* Shape10;
  TShape* Shape11;
  TShape* Shape12;
  TShape* Shape13;
  TShape* Shape14;
  TButton* Button1;
  TLabel* Label3;
  TLabel* Label4;
  TShape* Shape15;
  TShape* Shape16;
  TShape* Shape17;
  TLabel* Label5;
  TLabel* Label6;
  TLabel* Label7;
  TLabel* Label8;
  TEdit* Edit3;
  TLabel* Label9;
  TLabel* Label10;
  TLabel* Label11;
  TLabel* Label12;
  TLabel* Label13;
  TLabel* Label14;
  TButton* Button2;
  TLabel* Label2;

  // "считать": the current calculation on the entries and the connection choice.
  void Button1Click(TObject* Sender);
  // "Выход": ends the process at once.
  void Button2Click(TObject* Sender);
};

extern TForm1* Form1;

// The stored layout of Form1 (Unit1Layout.cpp).
extern const TFormLayout kForm1Layout;
