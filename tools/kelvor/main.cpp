// The desktop program. For now only the main window frame.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvor"));
    window.setMinimumSize(720, 668);
    window.show();
    return app.exec();
}
