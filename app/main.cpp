// KORVA-QZ-Vador: sets up and watches a KORVA-QZ or KORVA-DUO laser line sensor over RS-232.
#include "gui/shell/shell.h"
#include "gui/shell/user_paths.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORVA-QZ-Vador");
    QApplication::setWindowIcon(QIcon::fromTheme(
        "korva-qz-vador", QIcon(QString::fromStdString(JoinPath(ProgramDirectory(), "korva-qz-vador.png")))));
    return RunApplication();
}
