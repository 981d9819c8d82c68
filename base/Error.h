#pragma once

#include <QString>

#include <stdexcept>

// An error of the program's own (a file that cannot be read, a device that
// cannot be opened). Its text is what the user is shown, as it stands; the
// main window's general error box shows what() of any std::exception.
class TError : public std::runtime_error
{
public:
    explicit TError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString Message() const { return QString::fromStdString(what()); }
};
