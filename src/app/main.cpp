#include "AppInfo.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Настройка \"Вельмар\" v %1").arg(programVersion()));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
