/*
 * Passes each event through RunHandler, which turns an escaping std::exception into a message box
 * captioned with the title and centred on the main window kept here.
 */
#include "desktop/Application.h"

#include "desktop/MessageBox.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

QString TApplication::Title()
{
    return QGuiApplication::applicationDisplayName();
}

void TApplication::SetTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

void TApplication::SetIdentity(const QString& id, const QString& fallbackIcon)
{
    QGuiApplication::setDesktopFileName(id);
    // X11's window class is the application name (the instance stays the
    // command's name); titles come from the display name.
    QCoreApplication::setApplicationName(id);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(id, QIcon(fallbackIcon)));
}

namespace {

QPointer<QWidget>& mainWindow()
{
    // QPointer turns null when the window is destroyed, so MainWindow() never returns a dangling
    // pointer.
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget* TApplication::MainWindow()
{
    return mainWindow();
}

void TApplication::SetMainWindow(QWidget* window)
{
    mainWindow() = window;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the handler throws, so the failed event is reported as not handled.
    bool result = false;
    RunHandler([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void ShowErrorBox(const QString& errorText)
{
    QString text = errorText;
    // "Disk full" becomes "Disk full."; an empty text becomes a lone full stop.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    ShowMessageBox(text, TApplication::Title(), TMessageIcon::Stop, TApplication::MainWindow());
}
