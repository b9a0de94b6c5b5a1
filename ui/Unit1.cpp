#include "Unit1.h"

#include "CalculateCurrent.h"
#include "Halt.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) { LoadLayout(kForm1Layout); }

void TForm1::Button1Click(TObject*) {
  const CalculationResult result =
      CalculateCurrent(Edit1->Text(), Edit2->Text(), Edit3->Text(), RadioButton1->Checked(),
                       RadioButton2->Checked());
  for (const CaptionWrite& write : result.writes) {
    TLabel* label = nullptr;
    switch (write.label) {
      case CaptionLabel::Label2: label = Label2; break;
      case CaptionLabel::Label3: label = Label3; break;
      case CaptionLabel::Label4: label = Label4; break;
      case CaptionLabel::Label5: label = Label5; break;
      case CaptionLabel::Label6: label = Label6; break;
    }
    label->SetCaption(write.text);
  }
  if (result.failure) RaiseFailure(*result.failure);
}

void TForm1::Button2Click(TObject*) { Halt(0); }
