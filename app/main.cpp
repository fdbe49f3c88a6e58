// KORVA-QZ-Vador: sets up and watches a KORVA-QZ or KORVA-DUO laser line sensor over RS-232.
#include "gui/shell/shell.h"
#include "gui/window/user_paths.h"
#include "gui/window/window.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KORVA-QZ-Vador");
    QApplication::setWindowIcon(QIcon::fromTheme(
        "korva-qz-vador", QIcon(QString::fromStdString(JoinPath(ProgramDirectory(), "korva-qz-vador.png")))));
    const auto window = std::make_unique<Window>();
    return RunApplication(*window);
}
