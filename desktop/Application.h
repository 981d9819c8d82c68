#pragma once

#include <QApplication>

#include <exception>

// The general error box: title = the application title, stop icon, OK, and
// the error's text with a full stop appended when it has none, centred on
// the main window. Window thread only; the timers keep running while it is
// open.
void ShowErrorBox(const QString& errorText);

// The application object: its title captions the error boxes, and an error
// that escapes any handler is shown in the general error box instead of
// ending the program.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // The title shown on the task bar and as the caption of error boxes.
    static QString Title();
    static void SetTitle(const QString& title);
    // The name the desktop knows the program by: its entry `<id>.desktop`,
    // the X11 window class and the Wayland app id, so a dock puts the
    // windows under the launcher. The windows' icon is the theme's icon of
    // that name, else `fallbackIcon`. Before the first window is shown.
    static void SetIdentity(const QString& id, const QString& fallbackIcon);

    // The window the error boxes are centred on (none: the desktop places
    // them). It unregisters itself when it is destroyed.
    static QWidget* MainWindow();
    static void SetMainWindow(QWidget* window);

    // Runs one handler; an error escaping it is shown in the general error
    // box and the program carries on. Window thread only. A template, not a
    // std::function: every event passes here, and a function object would
    // allocate for most of them.
    template <typename Handler> static void RunHandler(const Handler& handler)
    {
        // The box is shown after the catch block: the handler's stack is gone
        // and no exception is in flight while the box runs its own event loop.
        QString text;
        try {
            handler();
            return;
        } catch (const std::exception& error) {
            text = QString::fromStdString(error.what());
        }
        ShowErrorBox(text);
    }

    // Catches what escapes an event handler (resize, close, paint...) the
    // same way, so no error reaches Qt's event loop.
    bool notify(QObject* receiver, QEvent* event) override;
};
