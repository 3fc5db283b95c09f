#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace kv {

// Writes a file beside its final place and moves it in only when every byte
// has reached the disk, so a full disk or a killed program never leaves a
// damaged or empty file where a good one was. The new file is readable by
// its owner only. Every failure keeps the system's own reason, such as
// "No space left on device".
class AtomicFile final
{
public:
    enum class Links
    {
        Follow, // a symbolic link at the final place is kept; its target is replaced
        Refuse  // a symbolic link at the final place is an error and stays untouched
    };

    explicit AtomicFile(QString path, Links links = Links::Follow);
    ~AtomicFile(); // removes the unfinished file unless it was moved in
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the file aside. False, with errorString(), when it cannot.
    bool open();
    // False once any write failed; later writes then do nothing.
    bool write(QByteArrayView data);
    // Flushes and syncs the file aside and closes it; it is not in place yet.
    bool finish();
    // Moves the finished file over the final one.
    bool moveIn();
    // finish() and moveIn().
    bool commit();
    // Drops the file aside; the final file stays as it was.
    void discard();

    const QString& path() const { return m_path; }
    const QString& errorString() const { return m_error; }

    // Files left aside by a run that was killed: "<name>.kvpart-XXXXXX".
    static bool IsLeftOver(const QString& fileName);

private:
    bool fail(const QString& reason);
    QString finalTarget() const;

    QString m_path;
    Links m_links;
    QString m_asidePath;
    QFile m_file;
    QString m_error;
    bool m_finished = false;
    bool m_movedIn = false;
};

// The system's text for an errno value, as the operator should read it.
QString SystemErrorText(int code);

} // namespace kv
