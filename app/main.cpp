// The program block: the application object, the main window, the event loop, the halt.
#include "Application.h"
#include "SysUtils.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  ReadLocaleSettings();
  new TApplication(argc, argv);  // reached through Application; the halt destroys it
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  Halt(0);
}
