// Shared set-up of the window tests: the application object, and a watchdog that closes any
// modal box that appears, so that no test can hang on one.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "Application.h"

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

#define VUZ_UI_TEST_MAIN(TestClass)                  \
  int main(int argc, char** argv) {                  \
    new TApplication(argc, argv);                    \
    int status = 0;                                  \
    {                                                \
      ModalWatchdog watchdog;                        \
      TestClass test;                                \
      status = QTest::qExec(&test, argc, argv);      \
    }                                                \
    delete Application;                              \
    return status;                                   \
  }
