#pragma once

// A tmpfs of a few hundred kilobytes mounted on a fresh folder for the
// lifetime of the object, so a test can fill a real disk and watch a program
// meet "No space left on device". Mounting needs root, as `make test` runs
// here; ready() is false (with why()) where it cannot.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kvtest {

class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes = 512)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (!m_mountPoint.isValid()) {
            m_why = QStringLiteral("no temporary folder");
        } else if (::mount("kvtest", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_why = QStringLiteral("mounting a tmpfs failed: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
        } else {
            m_mounted = true;
        }
    }
    ~SmallDisk()
    {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path(const QString& name = {}) const
    {
        return name.isEmpty() ? m_mountPoint.path() : QDir(m_mountPoint.path()).filePath(name);
    }

    // Takes every free byte with a filler file; true once a write met a full disk.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) {
            return false;
        }
        char block[4096] = {};
        bool full = false;
        for (std::size_t size = sizeof block; size >= 1 && !full;) {
            const ssize_t written = ::write(fd, block, size);
            if (written < 0 && errno == ENOSPC) {
                if (size == 1) {
                    full = true;
                }
                size /= 2; // the last part of a page
            } else if (written <= 0) {
                break;
            }
        }
        ::close(fd);
        return full;
    }
    // Frees the disk again.
    void empty() const { QFile::remove(path(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_mountPoint;
    QString m_why;
    bool m_mounted = false;
};

} // namespace kvtest
