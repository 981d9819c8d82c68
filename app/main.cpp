#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "desktop/Application.h"
#include "desktop/TerminationSignals.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::SetTitle(QStringLiteral("Vorlena"));

    // Closing the main window ends the message loop; the windows are then
    // destroyed in reverse order, the main window last, stopping capture.
    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;

    // A termination request closes the windows the way the user would, so
    // capture is stopped and the exit code is 0.
    TTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, &application,
                     &QApplication::closeAllWindows);

    form1.show();
    return TApplication::exec();
}
