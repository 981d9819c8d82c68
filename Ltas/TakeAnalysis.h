#pragma once

#include "Ltas/LtasOptions.h"
#include "Ltas/RecordingAnalysis.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// One take of many: its analysis, or why it has none.
struct TTakeOutcome
{
    QString Path;
    std::optional<TRecordingAnalysis> Analysis; // without its spectrum (Mean)
    QString Failure;                            // the reason, naming the take, when Analysis is empty
};

// Analyses many takes with TRecordingAnalysis::Of, `jobs` at a time on
// threads of their own, each free thread taking the next take in the order
// given. A take that fails is recorded and the others go on.
class TTakeAnalysis
{
public:
    // Called on the thread that runs Analyse, once per take as it finishes
    // (in the order they finish), with the number finished so far.
    using TOnFinished = std::function<void(const TTakeOutcome& take, std::size_t finished)>;

    // The threads for `jobs` takes at once (at least 1, at most one per take);
    // 0 means one per core this process may run on.
    static int ThreadsFor(int jobs, std::size_t takes);

    // One outcome per path, in the order given.
    static std::vector<TTakeOutcome> Analyse(const QStringList& paths, const TLtasOptions& options, int jobs,
                                             const TOnFinished& onFinished = {});
};
