#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QFileIconProvider;
class QWidget;

// The file-open dialog of the main window: a filter in the "label|pattern"
// form, an initial folder, and the file name of the last confirmed choice.
// Default options: a typed name need not exist. Window thread only.
class TOpenDialog : public QObject
{
    Q_OBJECT
public:
    explicit TOpenDialog(QObject* owner = nullptr);
    ~TOpenDialog() override;

    // Pairs of label and pattern separated by '|', as "WAVE Files [*.wav]|*.wav".
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& filter);
    // The same filter in Qt's "label (pattern)" form, one entry per pair.
    QStringList NameFilters() const { return FNameFilters; }

    QString InitialDir;
    // Full path of the last confirmed choice; a cancelled dialog keeps it.
    QString FileName;

    // Shows the dialog modally over `parent`; true when a file was chosen.
    bool Execute(QWidget* parent);

private:
    // Shows a dialog of its own; the files chosen, none when cancelled.
    QStringList choose(QWidget* parent);

    // The file and folder icons of every dialog, made once, so that the
    // pixmaps drawn from them are cached once; made at the first dialog.
    std::unique_ptr<QFileIconProvider> FFileIcons;
    QString FFilter;
    QStringList FNameFilters;
};
