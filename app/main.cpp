#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlena"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorlena"));
    window.show();
    return QApplication::exec();
}
