/*
 * Keeps what OpenApplication returns alive until StartProgram's result becomes the exit code.
 */
#include "app/Program.h"
#include "ui/Platform.h"

#include <QApplication>

int main(int argc, char** argv) {
    const auto app = OpenApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavmirQuenda"));
    return StartProgram();
}
