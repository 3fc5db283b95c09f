/*
 * Replaces a file in steps. open() creates a new owner-only file beside the target under a random
 * name, write() appends to it, and finish() flushes, syncs and closes it. moveIn() then renames it
 * over the target, and on POSIX it also syncs the folder. fail() keeps the first reason, so once
 * anything fails every later step returns false with that reason. The destructor removes the file
 * aside unless moveIn() succeeded.
 */
#include "atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kv {

namespace {

// Marks a file aside; IsLeftOver() looks for this mark followed by exactly six suffix characters.
const QLatin1String AsideMark(".kvpart-");

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    }
    return suffix;
}

#ifndef _WIN32
// The rename itself must reach the disk too; a folder that cannot be synced is no error.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

} // namespace

QString SystemErrorText(int code)
{
    return qt_error_string(code);
}

AtomicFile::AtomicFile(QString path, Links links) : m_path(std::move(path)), m_links(links) {}

AtomicFile::~AtomicFile()
{
    if (!m_movedIn) {
        discard();
    }
}

bool AtomicFile::IsLeftOver(const QString& fileName)
{
    const qsizetype mark = fileName.lastIndexOf(AsideMark);
    // mark > 0 keeps a name that starts with the mark from counting. "settings.json.kvpart-a1b2c3"
    // counts, but "settings.json.kvpart-a1b2" does not.
    return mark > 0 && fileName.size() == mark + AsideMark.size() + 6;
}

bool AtomicFile::fail(const QString& reason)
{
    // Only the first failure's reason is kept; an empty reason gets a generic text.
    if (m_error.isEmpty()) {
        m_error = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
    }
    return false;
}

QString AtomicFile::finalTarget() const
{
    const QFileInfo info(m_path);
    // With Follow, the file aside is created next to the link's target, so the rename replaces
    // that target and the link itself stays.
    if (m_links == Links::Follow && info.isSymLink()) {
        return info.symLinkTarget();
    }
    return info.absoluteFilePath();
}

bool AtomicFile::open()
{
    if (m_links == Links::Refuse && QFileInfo(m_path).isSymLink()) {
        return fail(QStringLiteral("%1 is a symbolic link; it is not written through.")
                        .arg(QDir::toNativeSeparators(m_path)));
    }
    const QString target = finalTarget();
    // Up to 100 random names are tried. A failed open whose name is still free (no file or link
    // there) is not a name clash, so trying again would not help and the loop stops.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_asidePath = target + AsideMark + randomSuffix();
        m_file.setFileName(m_asidePath);
        // NewOnly never opens an existing file or follows a link planted in its place.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return true;
        }
        if (!QFileInfo::exists(m_asidePath) && !QFileInfo(m_asidePath).isSymLink()) {
            break;
        }
    }
    const QString reason = m_file.errorString();
    // Cleared so that discard() never removes a file that this object did not create.
    m_asidePath.clear();
    return fail(reason);
}

bool AtomicFile::write(QByteArrayView data)
{
    if (!m_error.isEmpty() || !m_file.isOpen()) {
        return fail(QStringLiteral("the file is not open"));
    }
    // A short write is tried again: the second attempt reports why the first fell short.
    while (!data.isEmpty()) {
        const qint64 written = m_file.write(data.constData(), data.size());
        if (written <= 0) {
            return fail(m_file.errorString());
        }
        data = data.sliced(written);
    }
    return true;
}

bool AtomicFile::finish()
{
    // A second call reports the first outcome without touching the closed file.
    if (m_finished) {
        return m_error.isEmpty();
    }
    if (!m_error.isEmpty() || !m_file.isOpen()) {
        return fail(QStringLiteral("the file is not open"));
    }
    if (!m_file.flush()) {
        return fail(m_file.errorString());
    }
#ifdef _WIN32
    if (::_commit(m_file.handle()) != 0) {
        return fail(SystemErrorText(errno));
    }
#else
    // The data must reach the disk before the rename; otherwise a crash could leave the renamed
    // file empty.
    if (::fsync(m_file.handle()) != 0) {
        return fail(SystemErrorText(errno));
    }
#endif
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        return fail(m_file.errorString());
    }
    m_finished = true;
    return true;
}

bool AtomicFile::moveIn()
{
    if (!m_finished || !m_error.isEmpty()) {
        return fail(QStringLiteral("the file was not finished"));
    }
    // Checked again because a link may have been placed at the path after open().
    if (m_links == Links::Refuse && QFileInfo(m_path).isSymLink()) {
        return fail(QStringLiteral("%1 is a symbolic link; it is not written through.")
                        .arg(QDir::toNativeSeparators(m_path)));
    }
    const QString target = finalTarget();
#ifdef _WIN32
    if (!MoveFileExW(
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(m_asidePath).utf16()),
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail(qt_error_string(static_cast<int>(GetLastError())));
    }
#else
    if (::rename(QFile::encodeName(m_asidePath).constData(),
                 QFile::encodeName(target).constData()) != 0) {
        return fail(SystemErrorText(errno));
    }
    syncFolder(QFileInfo(target).absolutePath());
#endif
    // From here on, discard() and the destructor leave the file alone, because it is now the
    // target.
    m_movedIn = true;
    return true;
}

bool AtomicFile::commit()
{
    return finish() && moveIn();
}

void AtomicFile::discard()
{
    if (m_file.isOpen()) {
        m_file.close();
    }
    // After moveIn() the aside name no longer exists, and the moved-in file must not be removed.
    if (!m_asidePath.isEmpty() && !m_movedIn) {
        QFile::remove(m_asidePath);
        m_asidePath.clear();
    }
}

} // namespace kv
