#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvtest {

// A small server written as a Python script of the tests (a fake PostgreSQL,
// a relay), started for the lifetime of the object. The script prints the
// port it listens on as its first line. Header-only.
class ScriptServer
{
public:
    // script: a path below the source folder's tests/.
    ScriptServer(const QString& script, const QStringList& arguments)
    {
        const QString path = QDir(qEnvironmentVariable("KELVAMORAN_SOURCE_DIR"))
                                 .filePath(QStringLiteral("tests/") + script);
        // -B: the scripts' shared module leaves no compiled copy in the source tree.
        m_process.start(QStringLiteral("python3"),
                        QStringList{QStringLiteral("-B"), path} + arguments);
        if (m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000)) {
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~ScriptServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    // Zero when the script did not start.
    int port() const { return m_port; }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace kvtest
