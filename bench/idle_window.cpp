// The floor under the program's figures: a Qt main window of the program's
// size, with a menu bar and a status bar, woken by a timer as often as the
// program's analysis tick and doing nothing. What measure_program reports
// for it is the cost of a Qt window and its timer alone.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int TickIntervalMs = 33; // the program's analysis tick
constexpr int ClientWidth = 788;   // px, the program's client area
constexpr int ClientHeight = 265;  // px

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.statusBar()->showMessage(QStringLiteral("Noise level: 0"));
    window.resize(ClientWidth, ClientHeight + window.menuBar()->sizeHint().height());
    QTimer tick;
    tick.setInterval(TickIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, &window, [] {});
    tick.start();
    window.show();
    return QApplication::exec();
}
