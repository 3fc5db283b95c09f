#pragma once

#include <QString>

class QIODevice;

namespace kv {

// A file a report is saved to. CSV and PDF, from the report window or the
// command line, follow one rule: the folder must already exist (none is
// made), an existing file is replaced only when it may be written (a
// read-only file is refused, whoever runs the program), and a refusal gives
// the system's own reason.
class ReportFile
{
public:
    explicit ReportFile(QString path);

    const QString& path() const { return m_path; }

    // Why the report cannot be saved here, in the system's words; empty when it can.
    QString problem() const;

    // True when both names lead to one file, even one that does not exist yet.
    bool sameFileAs(const ReportFile& other) const;

    // Replaces the file with everything source holds, as a whole or not at all.
    // Throws kv::Error with problem() or the failing step's reason.
    void write(QIODevice& source) const;

    // "The report could not be saved as <path>:\n<reason>"
    QString failure(const QString& reason) const;

private:
    QString identity() const;

    QString m_path;
};

} // namespace kv
