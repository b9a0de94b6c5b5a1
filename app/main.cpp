// The program block: the application object, the main window, the event loop, the halt.
#include "Application.h"
#include "Halt.h"
#include "StartProgram.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  StartProgram(argc, argv, [] {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    Halt(0);
  });
}
