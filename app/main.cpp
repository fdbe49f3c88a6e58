// KORVA-QZ-Vador: sets up and watches a KORVA-QZ or KORVA-DUO laser line sensor over RS-232.
#include "app/shell.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORVA-QZ-Vador");
    return RunApplication();
}
