#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What kind of file an output option writes, as the checks on its name need
// it: "a CSV file" ending in .csv, whose files of this command start with
// "measure,"; a picture ending in .png; a report in .pdf or .png.
struct TOutputKind
{
    QString Name;         // "a CSV file": what the messages call it
    QStringList Suffixes; // "csv": what its name may end in, the first the usual
    QString Example;      // the option as the user most likely meant it: "--csv ltas.csv"
    QByteArray Header;    // how a file of this kind the command wrote starts; empty: any

    bool Fits(const QString& fileName) const;
    // ".csv", ".pdf or .png"
    QString SuffixText() const;
};
