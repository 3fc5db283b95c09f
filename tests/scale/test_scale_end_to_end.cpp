// The simulator's messages over pseudo-terminals through the program's own
// port, set-up and poll: the installed tools against each other, and the
// in-process poll against the simulator driven from its standard input.
#include "scale/scale_input.h"
#include "scale/scale_models.h"
#include "serial_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using kvtest::waitUntil;

namespace {

QString tool(const char* name)
{
    return QDir(qEnvironmentVariable("KELVAMORAN_BUILD_DIR")).filePath(QString::fromLatin1(name));
}

// The weight the poll publishes for a plain weight: TOLEDO models and the
// DIGI DS770 put the decimal point after the last digit.
QString expectedWeight(const QString& model, const QString& weight)
{
    const bool point =
        model.startsWith(QLatin1String("TOLEDO")) || model == QLatin1String("DIGI DS770");
    return point ? weight + QLatin1Char('.') : weight;
}

// A running simulator; its device path is the first line it prints.
class Simulator
{
public:
    explicit Simulator(const QStringList& arguments)
    {
        m_process.setProgram(tool("kelvamoran-scale-sim"));
        m_process.setArguments(arguments +
                               QStringList{QStringLiteral("--seconds"), QStringLiteral("60")});
        m_process.start();
    }
    ~Simulator()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    QString device()
    {
        if (m_device.isEmpty() && m_process.waitForStarted(5000)) {
            while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
            }
            m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
        return m_device;
    }
    void command(const QByteArray& line) { m_process.write(line + '\n'); }

private:
    QProcess m_process;
    QString m_device;
};

std::unique_ptr<QProcess> startMonitor(const QString& model, const QString& device,
                                       const QStringList& extra = {})
{
    auto monitor = std::make_unique<QProcess>();
    monitor->setProgram(tool("kelvamoran-scale-monitor"));
    monitor->setArguments(QStringList{QStringLiteral("--model"), model, QStringLiteral("--device"),
                                      device, QStringLiteral("--seconds"), QStringLiteral("3")} +
                          extra);
    monitor->start();
    return monitor;
}

QStringList finishedLines(QProcess& monitor)
{
    EXPECT_TRUE(monitor.waitForFinished(60000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
    return QString::fromUtf8(monitor.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// Every model at once: one simulator and one monitor each, run side by side.
TEST(ScaleEndToEnd, EveryModelReachesTheMonitorsLatestWeight)
{
    const QStringList models = ScaleModelList();
    ASSERT_EQ(models.size(), 33);
    std::vector<std::unique_ptr<Simulator>> simulators;
    std::vector<QString> weights;
    for (int i = 0; i < models.size(); ++i) {
        weights.push_back(QString::number(1000 + 37 * i));
        simulators.push_back(std::make_unique<Simulator>(QStringList{
            QStringLiteral("--model"), models.at(i), QStringLiteral("--weight"), weights.back()}));
    }
    std::vector<std::unique_ptr<QProcess>> monitors;
    for (int i = 0; i < models.size(); ++i) {
        const QString device = simulators.at(i)->device();
        ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/"))) << models.at(i).toStdString();
        monitors.push_back(startMonitor(models.at(i), device));
    }
    for (int i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(models.at(i).toStdString());
        const QStringList lines = finishedLines(*monitors.at(i));
        EXPECT_TRUE(lines.contains(QStringLiteral("Latest Weight: ") +
                                   expectedWeight(models.at(i), weights.at(i))))
            << lines.mid(0, 12).join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ScaleEndToEnd, MonitorCaptureReplaysThroughTheSimulator)
{
    QTemporaryDir folder;
    const QString capture = folder.filePath(QStringLiteral("capture.bin"));
    {
        Simulator live({QStringLiteral("--model"), QStringLiteral("RICE LAKE"),
                        QStringLiteral("--weight"), QStringLiteral("8642")});
        const std::unique_ptr<QProcess> monitor = startMonitor(
            QStringLiteral("RICE LAKE"), live.device(), {QStringLiteral("--raw"), capture});
        finishedLines(*monitor);
    }
    QFile recorded(capture);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_TRUE(recorded.readAll().contains("8642\x20\x20 \r"));

    Simulator replay({QStringLiteral("--model"), QStringLiteral("RICE LAKE"),
                      QStringLiteral("--replay"), capture, QStringLiteral("--chunk"),
                      QStringLiteral("20")});
    const std::unique_ptr<QProcess> monitor =
        startMonitor(QStringLiteral("RICE LAKE"), replay.device());
    EXPECT_TRUE(finishedLines(*monitor).contains(QStringLiteral("Latest Weight: 8642")));
}

TEST(ScaleEndToEnd, MonitorReportsAnUnknownModelAndAMissingDevice)
{
    struct Case
    {
        QString model;
        QString device;
        QString message;
    };
    for (const Case& c :
         {Case{QStringLiteral("NO SUCH SCALE"), QStringLiteral("/dev/null"),
               QStringLiteral("Message: No Scale Selected")},
          Case{QStringLiteral("RINSTROM"), QStringLiteral("/dev/kelvamoran-missing"),
               QStringLiteral("Message: Unable to Access Serial Port")}}) {
        const std::unique_ptr<QProcess> monitor = startMonitor(c.model, c.device);
        ASSERT_TRUE(monitor->waitForFinished(20000));
        EXPECT_EQ(monitor->exitCode(), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(monitor->readAllStandardError()).contains(c.message));
    }
}

// The program's poll in this process against a simulator steered from its
// standard input, as an installer would do at a site.
class PollAgainstSimulator : public ::testing::Test
{
protected:
    void start(const QString& model)
    {
        m_simulator = std::make_unique<Simulator>(QStringList{
            QStringLiteral("--model"), model, QStringLiteral("--weight"), QStringLiteral("100")});
        const QString device = m_simulator->device();
        ASSERT_FALSE(device.isEmpty());
        m_settings.mapPort(2, device);
        Settings.ScalePort1 = QStringLiteral("2");
        Settings.ScaleBaudRate1 = QStringLiteral("9600");
        Settings.ScaleMakeModel1 = model;
        m_input.SetUpScale(1);
        ASSERT_TRUE(m_input.tmScale().isActive());
    }
    bool weightBecomes(const QString& weight, int milliseconds = 3000)
    {
        return waitUntil([&] { return m_input.LatestWeight() == weight; }, milliseconds);
    }

    kvtest::SettingsFile m_settings;
    std::unique_ptr<Simulator> m_simulator;
    ScaleInput m_input;
};

TEST_F(PollAgainstSimulator, WeightFollowsTheCommandsOnStandardInput)
{
    start(QStringLiteral("AND 4327"));
    EXPECT_TRUE(weightBecomes(QStringLiteral("100")));
    m_simulator->command("weight 2500");
    EXPECT_TRUE(weightBecomes(QStringLiteral("2500")));
    m_simulator->command("motion on"); // "U" start: still accepted by this model
    m_simulator->command("3300");
    EXPECT_TRUE(weightBecomes(QStringLiteral("3300")));
    m_simulator->command("garbage 300");
    m_simulator->command("split 450");
    m_simulator->command("4400");
    EXPECT_TRUE(weightBecomes(QStringLiteral("4400")));
    m_simulator->command("stop");
    waitUntil([] { return false; }, 400);
    m_simulator->command("5500");
    EXPECT_FALSE(weightBecomes(QStringLiteral("5500"), 800));
    m_simulator->command("start");
    EXPECT_TRUE(weightBecomes(QStringLiteral("5500")));
}

TEST_F(PollAgainstSimulator, CasPd1IsPolledForItsWeight)
{
    start(QStringLiteral("CAS PD-1"));
    EXPECT_TRUE(weightBecomes(QStringLiteral("100")));
    m_simulator->command("777");
    EXPECT_TRUE(weightBecomes(QStringLiteral("777")));
}

} // namespace
