/*
 * Tests a file name's ending against a kind's suffixes, ignoring case, and words those suffixes
 * for messages.
 */
#include "Ltas/OutputKind.h"

bool TOutputKind::Fits(const QString& fileName) const
{
    // Expects a bare file name: a dot in a folder's name would count too.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString suffix = fileName.mid(dot + 1);
    for (const QString& allowed : Suffixes)
        if (suffix.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TOutputKind::SuffixText() const
{
    QStringList dotted;
    for (const QString& suffix : Suffixes)
        dotted.append(QLatin1Char('.') + suffix);
    return dotted.join(QStringLiteral(" or "));
}
