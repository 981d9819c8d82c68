/*
 * Passes event delivery through RunHandler, so a std::exception escaping a handler ends in an
 * error box.
 */
#include "desktop/Application.h"

#include "desktop/MessageBox.h"

#include <QString>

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

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the handler throws, so the event then counts as not handled.
    bool result = false;
    RunHandler([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void ShowErrorBox(const QString& errorText)
{
    QString text = errorText;
    // An empty text becomes a lone full stop.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    ShowMessageBox(text, TApplication::Title(), TMessageIcon::Stop);
}
