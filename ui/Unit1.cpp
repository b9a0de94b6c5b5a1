/*
 * Builds the window from its layout table and turns a click on Button1 into one CalculateCurrent
 * call, whose writes are copied to the labels in order before a failure, if there is one, is
 * raised.
 */
#include "Unit1.h"

#include "CalculateCurrent.h"
#include "CalculationFailure.h"
#include "Halt.h"
#include "NumberSettings.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) { LoadLayout(kForm1Layout); }

void TForm1::Button1Click(TObject*) {
  const CalculationResult result =
      CalculateCurrent(Edit1->Text(), Edit2->Text(), Edit3->Text(), RadioButton1->Checked(),
                       RadioButton2->Checked(), DecimalSeparator());
  for (const OutputWrite& write : result.writes) {
    TLabel* label = nullptr;
    switch (write.output) {
      case Output::Current:
        label = Label2;
        break;
      case Output::ParallelR1:
        label = Label3;
        break;
      case Output::ParallelR2:
        label = Label4;
        break;
      case Output::SeriesR1:
        label = Label5;
        break;
      case Output::SeriesR2:
        label = Label6;
        break;
    }
    label->SetCaption(write.text);
  }
  // Comes after the loop, so texts returned along with a failure are already in their labels.
  if (result.failure) RaiseFailure(*result.failure);
}

void TForm1::Button2Click(TObject*) { Halt(0); }
