#include "Ltas/OutputSet.h"

#include "Ltas/FileName.h"
#include "Ltas/LtasError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const QString StandardOutput = QStringLiteral("-");
constexpr int TemporaryTries = 16; // names tried for a temporary file
constexpr int MostLinks = 40;      // links followed to the file replaced, as the system follows them

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NameOf(const fs::path& path)
{
    const std::string bytes = path.string();
    return FileName::FromBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// The names through which a process reaches its own open files.
bool IsOpenFileName(const QString& path)
{
    for (const char* start : {"/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/self/fd/"})
        if (path.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// Written directly: a terminal, a pipe, a device, or a name of an open file;
// never replaced.
bool IsWrittenDirectly(const QString& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(FileName::Path(path), error);
    return IsOpenFileName(path) || (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status));
}

// Writes all of `bytes` and closes the file; false with errno set when any
// of it does not go.
bool WriteAndClose(std::FILE* file, const QByteArray& bytes)
{
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) == std::size_t(bytes.size())
        && std::fflush(file) == 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    errno = written ? errno : error;
    return written && closed;
}

// A file written beside the one it replaces, put in place by a rename.
struct TPrepared
{
    QString Path; // as given, for messages
    fs::path Target;
    fs::path Temporary;
};

void RemoveTemporaries(const std::vector<TPrepared>& prepared)
{
    std::error_code ignored;
    for (const TPrepared& file : prepared)
        fs::remove(file.Temporary, ignored);
}

// The file a write to `path` replaces: at the end of its links, even where
// the last of them points to no file yet.
fs::path ReplacedFile(fs::path path)
{
    std::error_code error;
    for (int hop = 0; hop < MostLinks && fs::is_symlink(path, error); ++hop) {
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Writes `bytes` to a new file beside the place of `path` (the target of a
// link), with the permissions of the file it replaces.
TPrepared Prepare(const QString& path, const QByteArray& bytes)
{
    std::error_code error;
    const fs::path target = ReplacedFile(FileName::Path(path));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device random;
    for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
        const fs::path temporary = folder
            / ("." + target.filename().string() + "." + std::to_string(random() % 1000000) + ".part");
        std::FILE* file = std::fopen(temporary.c_str(), "wbx");
        if (!file && errno == EEXIST)
            continue;
        if (!file)
            throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, Reason(errno)));
        if (!WriteAndClose(file, bytes)) {
            const int reason = errno;
            fs::remove(temporary, error);
            throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, Reason(reason)));
        }
        if (fs::exists(target, error))
            fs::permissions(temporary, fs::status(target, error).permissions(), error);
        return {path, target, temporary};
    }
    throw TLtasError(QStringLiteral("cannot write %1: no free name for a temporary file beside it").arg(path));
}

void WriteDirectly(const QString& path, const QString& what, const QByteArray& bytes)
{
    if (path == StandardOutput) {
        errno = 0;
        if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size())
            || std::fflush(stdout) != 0)
            throw TLtasError(QStringLiteral("cannot write %1 to standard output: %2").arg(what, Reason(errno)));
        return;
    }
    std::FILE* file = std::fopen(FileName::Path(path).c_str(), "wb");
    if (!file || !WriteAndClose(file, bytes))
        throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, Reason(errno)));
}

// Whether the file at `path` starts with `header`: a file this command wrote.
bool StartsWith(const fs::path& path, const QByteArray& header)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    QByteArray start(header.size(), '\0');
    const std::size_t read = std::fread(start.data(), 1, std::size_t(start.size()), file);
    std::fclose(file);
    return read == std::size_t(header.size()) && start == header;
}

// The name as the system resolves it, for telling two names of one file.
fs::path Resolved(const QString& path)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(FileName::Path(path), error), error);
    return error ? fs::absolute(FileName::Path(path), error).lexically_normal() : resolved;
}

QString FileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1);
}

} // namespace

void TOutputSet::Add(const QString& option, const TOutputKind& kind, const QString& path, const QString& what,
                     TProducer produce)
{
    FOutputs.push_back({option, kind, path, what, std::move(produce)});
}

void TOutputSet::Check(const QStringList& inputs) const
{
    for (std::size_t a = 0; a < FOutputs.size(); ++a)
        for (std::size_t b = a + 1; b < FOutputs.size(); ++b)
            if (FOutputs[a].Path != StandardOutput && FOutputs[b].Path != StandardOutput
                && !IsWrittenDirectly(FOutputs[a].Path) && Resolved(FOutputs[a].Path) == Resolved(FOutputs[b].Path))
                throw TLtasError(QStringLiteral("%1 and %2 name the same file %3")
                                     .arg(FOutputs[a].Option, FOutputs[b].Option, FOutputs[a].Path),
                                 TLtasError::UsageExit);
    for (const TOutput& output : FOutputs)
        if (output.Path != StandardOutput)
            check(output, inputs);
}

void TOutputSet::check(const TOutput& output, const QStringList& inputs) const
{
    std::error_code error;
    const fs::path path = FileName::Path(output.Path);
    const fs::file_status status = fs::status(path, error);
    const bool isLink = fs::is_symlink(path, error);
    const fs::path target = fs::canonical(path, error); // empty while it does not exist
    const QString targetName = error ? QString() : NameOf(target);
    // Most likely the output's own name was left out, and the file named is
    // a recording meant as input.
    QStringList meantInputs = inputs;
    if (!inputs.contains(output.Path))
        meantInputs.prepend(output.Path);
    const QString meant = QStringLiteral("did you mean %1 %2?")
                              .arg(output.Kind.Example, meantInputs.join(QLatin1Char(' ')));
    for (const QString& input : inputs) {
        std::error_code inputError;
        const fs::path inputTarget = fs::canonical(FileName::Path(input), inputError);
        if (!targetName.isEmpty() && !inputError && target == inputTarget)
            throw TLtasError(QStringLiteral("will not overwrite the input %1 with %2; %3")
                                 .arg(input, output.Kind.Name, meant),
                             TLtasError::UsageExit);
    }
    if (fs::is_directory(status))
        throw TLtasError(QStringLiteral("%1 %2: that is a folder; give the name of %3 to write in it")
                             .arg(output.Option, output.Path, output.Kind.Name),
                         TLtasError::UsageExit);
    if (IsWrittenDirectly(output.Path))
        return;
    const bool isFile = fs::is_regular_file(status);
    // By the name of what would be overwritten: a link's target.
    if (isFile && !output.Kind.Fits(FileNamePart(targetName)))
        throw TLtasError(isLink ? QStringLiteral("will not replace %1, a link to %2, which is not %3 by its name")
                                      .arg(output.Path, targetName, output.Kind.Name)
                                : QStringLiteral("will not replace %1, which exists and is not %2 by its name; %3")
                                      .arg(output.Path, output.Kind.Name, meant),
                         TLtasError::UsageExit);
    if (!output.Kind.Fits(FileNamePart(output.Path)))
        throw TLtasError(QStringLiteral("%1 %2: the name of %3 ends in %4 (a device or - for standard output "
                                        "also serves)")
                             .arg(output.Option, output.Path, output.Kind.Name, output.Kind.SuffixText()),
                         TLtasError::UsageExit);
    // A file of the user's own, not one this command wrote.
    if (isFile && !output.Kind.Header.isEmpty() && !StartsWith(path, output.Kind.Header))
        throw TLtasError(QStringLiteral("will not replace %1, which is not %2 this command wrote (it does not start "
                                        "with \"%3\"); give a new name")
                             .arg(output.Path, output.Kind.Name, QString::fromLatin1(output.Kind.Header)),
                         TLtasError::UsageExit);
    // Known before hours of audio are read.
    const fs::path folder = fs::absolute(path, error).parent_path();
    if (!fs::is_directory(folder, error))
        throw TLtasError(QStringLiteral("cannot write %1: its folder does not exist").arg(output.Path));
}

void TOutputSet::WriteAll() const
{
    std::vector<QByteArray> bytes;
    for (const TOutput& output : FOutputs)
        bytes.push_back(output.Produce());
    std::vector<TPrepared> prepared;
    try {
        for (std::size_t i = 0; i < FOutputs.size(); ++i)
            if (FOutputs[i].Path != StandardOutput && !IsWrittenDirectly(FOutputs[i].Path))
                prepared.push_back(Prepare(FOutputs[i].Path, bytes[i]));
        for (std::size_t i = 0; i < FOutputs.size(); ++i)
            if (FOutputs[i].Path == StandardOutput || IsWrittenDirectly(FOutputs[i].Path))
                WriteDirectly(FOutputs[i].Path, FOutputs[i].What, bytes[i]);
        for (std::size_t i = 0; i < prepared.size(); ++i) {
            std::error_code error;
            fs::rename(prepared[i].Temporary, prepared[i].Target, error);
            if (error)
                throw TLtasError(QStringLiteral("cannot write %1: %2")
                                     .arg(prepared[i].Path, QString::fromLocal8Bit(error.message().c_str())));
        }
    } catch (const TLtasError&) {
        RemoveTemporaries(prepared);
        throw;
    }
}
