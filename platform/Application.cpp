#include "platform/Application.h"

#include "platform/MessageBox.h"

#include <QString>

#include <exception>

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
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setApplicationDisplayName(title);
}

void TApplication::RunHandler(const std::function<void()>& handler)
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

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    RunHandler([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void ShowErrorBox(const QString& errorText)
{
    QString text = errorText;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    ShowMessageBox(text, TApplication::Title(), TMessageIcon::Stop);
}
