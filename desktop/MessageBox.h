#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class TMessageIcon { Stop, Error };

// The program's modal message boxes: one OK button, the given caption, text
// and icon, centred on the window of `parent` (without one, the desktop
// places them where it likes). Window thread only; timers and repaints keep running while a box
// is open.
void ShowMessageBox(const QString& text, const QString& caption, TMessageIcon icon, QWidget* parent = nullptr);

// Tests replace the modal box with a recorder; an empty function restores it.
using TMessageBoxSink = std::function<void(const QString& text, const QString& caption, TMessageIcon icon)>;
void SetMessageBoxSink(TMessageBoxSink sink);
