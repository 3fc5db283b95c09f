#include "report_file.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <system_error>

namespace kv {

namespace {

QString systemText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

// No write permission for anyone: read-only, even for an administrator whom
// the system would let write it.
bool readOnly(const QFileInfo& file)
{
    return !(file.permissions() &
             (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) ||
           !file.isWritable();
}

} // namespace

ReportFile::ReportFile(QString path) : m_path(std::move(path)) {}

QString ReportFile::problem() const
{
    if (m_path.isEmpty()) {
        return systemText(ENOENT);
    }
    const QFileInfo file(m_path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) {
        return systemText(ENOENT);
    }
    if (!folder.isDir()) {
        return systemText(ENOTDIR);
    }
    if (file.isDir()) {
        return systemText(EISDIR);
    }
    if (file.exists()) {
        // A device, a pipe or a socket is not a report file; replacing it would
        // put a plain file where the system expects one of those.
        if (!file.isFile()) {
            return QStringLiteral("Not a regular file");
        }
        if (readOnly(file)) {
            return systemText(EACCES);
        }
        // The system has the last word: opened for writing without changing a byte.
        QFile probe(m_path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return probe.errorString();
        }
    }
    // The new file is made beside the old one and then takes its name.
    if (!folder.isWritable()) {
        return systemText(EACCES);
    }
    return {};
}

QString ReportFile::identity() const
{
    const QFileInfo file(m_path);
    if (file.exists()) {
        return file.canonicalFilePath();
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
}

bool ReportFile::sameFileAs(const ReportFile& other) const
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity Names = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity Names = Qt::CaseSensitive;
#endif
    return QString::compare(identity(), other.identity(), Names) == 0;
}

void ReportFile::write(QIODevice& source) const
{
    if (const QString reason = problem(); !reason.isEmpty()) {
        throw Error(failure(reason));
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(failure(file.errorString()));
    }
    constexpr qint64 Chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(Chunk);
        if (bytes.isEmpty()) {
            file.cancelWriting();
            throw Error(failure(source.errorString()));
        }
        if (file.write(bytes) != bytes.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw Error(failure(reason));
        }
    }
    // Flushed here so that a full disk is seen; commit() then syncs and only
    // then gives the file its name.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Error(failure(reason));
    }
    if (!file.commit()) {
        throw Error(failure(file.errorString()));
    }
}

QString ReportFile::failure(const QString& reason) const
{
    return QStringLiteral("The report could not be saved as %1:\n%2")
        .arg(QDir::toNativeSeparators(m_path), reason);
}

} // namespace kv
