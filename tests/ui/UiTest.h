// Shared set-up of the window tests: the application object, a watchdog that closes any
// modal box that appears, so that no test can hang on one, and the main window as a test's
// fixture.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "Application.h"
#include "Unit1.h"

class ModalWatchdog {
 public:
  ModalWatchdog() {
    timer_.setInterval(200);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        qWarning("closing an unexpected modal box: %s", qPrintable(box->windowTitle()));
        box->close();
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Creates Form1 and shows it; true once its window is active. Used as QVERIFY(ShowForm1()).
inline bool ShowForm1() {
  Application->CreateForm(Form1);
  Form1->Show();
  return QTest::qWaitForWindowActive(Form1->Widget());
}

inline void DestroyForm1() {
  delete Form1;
  Form1 = nullptr;
}

// Sets the three entries: the voltage and the two resistances.
inline void SetEntries(const char* u, const char* r1, const char* r2) {
  Form1->Edit1->SetText(u);
  Form1->Edit2->SetText(r1);
  Form1->Edit3->SetText(r2);
}

#define VUZ_UI_TEST_MAIN(TestClass)             \
  int main(int argc, char** argv) {             \
    new TApplication(argc, argv);               \
    int status = 0;                             \
    {                                           \
      ModalWatchdog watchdog;                   \
      TestClass test;                           \
      status = QTest::qExec(&test, argc, argv); \
    }                                           \
    delete Application;                         \
    return status;                              \
  }
