// The desktop program: one main window.
#include "ui/main/fmmain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVOR_VERSION));
    kelvor::TFmMain window;
    window.show();
    return app.exec();
}
