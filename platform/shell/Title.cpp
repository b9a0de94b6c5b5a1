#include "Title.h"

#include <QCoreApplication>

namespace {

// The first `limit` code points of `text`.
QString FirstCodePoints(const QString& text, qsizetype limit) {
  qsizetype units = 0;
  for (qsizetype points = 0; points < limit && units < text.size(); ++points) {
    units += (text.at(units).isHighSurrogate() && units + 1 < text.size() &&
              text.at(units + 1).isLowSurrogate())
                 ? 2
                 : 1;
  }
  return text.left(units);
}

}  // namespace

QString ApplicationTitle(std::string_view program_path) {
  // The name first: a path may be as long as the file system lets it be (4096 bytes and more),
  // and only the name is the program's.
  const std::string_view file_name = program_path.substr(program_path.rfind('/') + 1);
  QString name = FirstCodePoints(
      QString::fromUtf8(file_name.data(), static_cast<qsizetype>(file_name.size())), 255);
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  const qsizetype first = FirstCodePoints(name, 1).size();
  return name.left(first) + name.mid(first).toLower();
}

void ClearApplicationName(char** argv) {
  // Setting an empty name sets the default again, the file name of the QApplication's
  // argv[0], which it reads from the array it was given: for that moment, an empty one.
  if (argv == nullptr || argv[0] == nullptr) return;  // no argv[0]: the name is empty already
  char* const program = argv[0];
  char nothing[] = "";
  argv[0] = nothing;
  QCoreApplication::setApplicationName(QString());
  argv[0] = program;
}
