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

  TEdit* Edit1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TEdit* Edit2 = nullptr;
  TLabel* Label1 = nullptr;
  TShape* Shape1 = nullptr;
  TShape* Shape2 = nullptr;
  TShape* Shape3 = nullptr;
  TShape* Shape4 = nullptr;
  TShape* Shape5 = nullptr;
  TShape* Shape6 = nullptr;
  TShape* Shape7 = nullptr;
  TShape* Shape8 = nullptr;
  TShape* Shape9 = nullptr;
  TShape* Shape10 = nullptr;
  TShape* Shape11 = nullptr;
  TShape* Shape12 = nullptr;
  TShape* Shape13 = nullptr;
  TShape* Shape14 = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TShape* Shape15 = nullptr;
  TShape* Shape16 = nullptr;
  TShape* Shape17 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TEdit* Edit3 = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* Label10 = nullptr;
  TLabel* Label11 = nullptr;
  TLabel* Label12 = nullptr;
  TLabel* Label13 = nullptr;
  TLabel* Label14 = nullptr;
  TButton* Button2 = nullptr;
  TLabel* Label2 = nullptr;

  // "считать": the current calculation on the entries and the connection choice.
  void Button1Click(TObject* Sender);
  // "Выход": ends the process at once.
  void Button2Click(TObject* Sender);
};

extern TForm1* Form1;

// The stored layout of Form1 (Unit1Layout.cpp).
extern const TFormLayout<TForm1> kForm1Layout;
