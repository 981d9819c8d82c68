#include "app/OpenDialog.h"

#include <QFileDialog>

TOpenDialog::TOpenDialog(QObject* owner)
    : QObject(owner)
{
}

void TOpenDialog::SetFilter(const QString& filter)
{
    FFilter = filter;
    FNameFilters.clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        FNameFilters.append(parts[i] + QStringLiteral(" (")
                            + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')'));
}

bool TOpenDialog::Execute(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FNameFilters);
    dialog.setDirectory(InitialDir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}
