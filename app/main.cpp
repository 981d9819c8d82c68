#include "app/AboutWindow.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "desktop/Application.h"
#include "desktop/GraphicalDisplay.h"
#include "desktop/TerminationSignals.h"

#include <cstdio>

namespace {

// exitCode once the text is out; 1 when it could not be written (a full
// disk, a closed pipe).
int print(std::FILE* stream, const QString& text, int exitCode)
{
    if (std::fputs(text.toLocal8Bit().constData(), stream) < 0 || std::fflush(stream) != 0)
        return 1;
    return exitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before the application object exists: it needs a display.
    switch (ReadCommandLine(argc, argv)) {
    case TCommandLineRequest::Help:
        return print(stdout, HelpText(), 0);
    case TCommandLineRequest::Version:
        return print(stdout, VersionText(), 0);
    case TCommandLineRequest::Run:
        break;
    }
    // Qt aborts, with advice about reinstalling, when it cannot open its
    // display; said plainly instead.
    TGraphicalDisplay display(argc, argv);
    if (!display.Reachable())
        return print(stderr, TGraphicalDisplay::UnreachableText() + QLatin1Char('\n'), 1);

    TApplication application(argc, argv);
    display.Close();
    TApplication::SetTitle(QStringLiteral("Vorlena"));
    TApplication::SetIdentity(QStringLiteral("org.vorlena.Vorlena"),
                              QStringLiteral(":/vorlena/org.vorlena.Vorlena.svg"));

    // Closing the main window ends the message loop; the windows are then
    // destroyed in reverse order, the main window last, stopping capture.
    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;

    // A termination request closes the windows the way the user would, so
    // capture is stopped and the exit code is 0.
    TTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, &application, &QApplication::closeAllWindows);

    form1.show();
    return TApplication::exec();
}
