#include "Ltas/LtasCommand.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The chart is drawn off-screen and no window is ever shown, so the
    // command runs the same with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RunLtas(QApplication::arguments().mid(1));
}
