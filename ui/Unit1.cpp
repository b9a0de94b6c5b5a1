#include "Unit1.h"

#include "CalculateCurrent.h"
#include "CalculationFailure.h"
#include "NumberSettings.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  BindComponent("Edit1", Edit1);
  BindComponent("GroupBox1", GroupBox1);
  BindComponent("RadioButton1", RadioButton1);
  BindComponent("RadioButton2", RadioButton2);
  BindComponent("Edit2", Edit2);
  BindComponent("Label1", Label1);
  BindComponent("Shape1", Shape1);
  BindComponent("Shape2", Shape2);
  BindComponent("Shape3", Shape3);
  BindComponent("Shape4", Shape4);
  BindComponent("Shape5", Shape5);
  BindComponent("Shape6", Shape6);
  BindComponent("Shape7", Shape7);
  BindComponent("Shape8", Shape8);
  BindComponent("Shape9", Shape9);
  BindComponent("Shape10", Shape10);
  BindComponent("Shape11", Shape11);
  BindComponent("Shape12", Shape12);
  BindComponent("Shape13", Shape13);
  BindComponent("Shape14", Shape14);
  BindComponent("Button1", Button1);
  BindComponent("Label3", Label3);
  BindComponent("Label4", Label4);
  BindComponent("Shape15", Shape15);
  BindComponent("Shape16", Shape16);
  BindComponent("Shape17", Shape17);
  BindComponent("Label5", Label5);
  BindComponent("Label6", Label6);
  BindComponent("Label7", Label7);
  BindComponent("Label8", Label8);
  BindComponent("Edit3", Edit3);
  BindComponent("Label9", Label9);
  BindComponent("Label10", Label10);
  BindComponent("Label11", Label11);
  BindComponent("Label12", Label12);
  BindComponent("Label13", Label13);
  BindComponent("Label14", Label14);
  BindComponent("Button2", Button2);
  BindComponent("Label2", Label2);
  BindHandler("Button1Click", this, &TForm1::Button1Click);
  BindHandler("Button2Click", this, &TForm1::Button2Click);
  LoadLayout(kForm1Layout);
}

void TForm1::Button1Click(TObject*) {
  const CalculationResult result =
      CalculateCurrent(Edit1->Text(), Edit2->Text(), Edit3->Text(), RadioButton1->Checked(),
                       RadioButton2->Checked(), DecimalSeparator());
  for (const OutputWrite& write : result.writes) {
    TLabel* label = nullptr;
    switch (write.output) {
      case Output::Current: label = Label2; break;
      case Output::ParallelR1: label = Label3; break;
      case Output::ParallelR2: label = Label4; break;
      case Output::SeriesR1: label = Label5; break;
      case Output::SeriesR2: label = Label6; break;
    }
    label->SetCaption(write.text);
  }
  if (result.failure) RaiseFailure(*result.failure);
}

void TForm1::Button2Click(TObject*) { Halt(0); }
