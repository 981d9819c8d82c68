#pragma once

#include "Ltas/OutputKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The outputs of one run, written whole or not at all, and all together.
// Each output is named and checked before any input is read, made only once
// every recording is analysed, and put in place only once every one of them
// is written: a run that fails, whatever output failed, changes no existing
// file. A regular file (or a new one, or one reached through a link, whose
// target is then replaced) is written beside its place and renamed over it;
// standard output ("-"), a terminal, a pipe or a device is written directly,
// after the files are written and before they are put in place.
class TOutputSet
{
public:
    using TProducer = std::function<QByteArray()>;

    // An output: its option ("--csv"), its kind, the name given ("-":
    // standard output), what it holds for a message about standard output
    // ("the CSV"), and what makes its bytes once the analysis is done.
    void Add(const QString& option, const TOutputKind& kind, const QString& path, const QString& what,
             TProducer produce);

    // Refuses (TLtasError, usage exit) an output that would destroy what
    // this command did not write or that is not of its kind by its name:
    // one of `inputs`, a folder, an existing file of another kind, a name
    // that does not end in its kind's suffix (a device excepted), two
    // outputs on one file; and (failure exit) an output with no folder to
    // go to.
    void Check(const QStringList& inputs) const;
    // Makes, writes and puts in place every output; throws TLtasError with
    // the first failure's reason, leaving every file as it was.
    void WriteAll() const;

private:
    struct TOutput
    {
        QString Option;
        TOutputKind Kind;
        QString Path;
        QString What;
        TProducer Produce;
    };
    void check(const TOutput& output, const QStringList& inputs) const;

    std::vector<TOutput> FOutputs;
};
