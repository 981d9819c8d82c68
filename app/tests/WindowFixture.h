#pragma once

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "desktop/Application.h"
#include "desktop/MessageBox.h"

#include <QList>
#include <QString>

#include <memory>

// One message box as the sink saw it.
struct TShownBox
{
    QString Text;
    QString Caption;
    TMessageIcon Icon;
};

// The program's two windows as the program entry makes them, with message
// boxes recorded instead of shown. The noise gate's process-wide state is
// reset to its value at program start first.
class TWindowFixture
{
public:
    TWindowFixture()
    {
        LevelCandidate = 0;
        SetMessageBoxSink([this](const QString& text, const QString& caption, TMessageIcon icon) {
            Boxes.append({text, caption, icon});
        });
        Main = std::make_unique<TForm1>();
        Form1 = Main.get();
        About = std::make_unique<TForm2>();
        Form2 = About.get();
    }
    ~TWindowFixture()
    {
        About.reset();
        Main.reset();
        Form1 = nullptr;
        Form2 = nullptr;
        SetMessageBoxSink({});
    }

    std::unique_ptr<TForm1> Main;
    std::unique_ptr<TForm2> About;
    QList<TShownBox> Boxes;
};

// Test executables of the windows run inside the program's own application
// object, so errors take the same way as in the program.
#define VORLENA_WINDOW_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        TApplication application(argc, argv);                                                                          \
        TApplication::SetTitle(QStringLiteral("Vorlena"));                                                             \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
