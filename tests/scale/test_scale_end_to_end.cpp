// The simulator's messages over pseudo-terminals through the program's own
// port, set-up and poll: the installed tools against each other, and the
// in-process poll against the simulator driven from its standard input.
#include "scale/scale_input.h"
#include "scale/scale_models.h"
#include "scale_message_format.h"
#include "serial_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kv;
using kvtest::waitUntil;

namespace {

QString tool(const char* name)
{
    return QDir(qEnvironmentVariable("KELVAMORAN_BUILD_DIR")).filePath(QString::fromLatin1(name));
}

// The weight the poll publishes for a weight the simulator sends: TOLEDO
// models and the DIGI DS770 put the decimal point after the last digit, A&D
// indicators send a sign and leading zeros.
QString expectedWeight(const QString& model, const QString& weight)
{
    return ScaleMessageFormat(*FindScaleModel(model)).publishedWeight(weight);
}

// A running simulator; its device path is the first line it prints.
class Simulator
{
public:
    // The simulator runs for the given seconds and then ends on its own.
    explicit Simulator(const QStringList& arguments, const QString& seconds = QStringLiteral("60"))
    {
        m_process.setProgram(tool("kelvamoran-scale-sim"));
        m_process.setArguments(arguments + QStringList{QStringLiteral("--seconds"), seconds});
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
    bool running() const { return m_process.state() != QProcess::NotRunning; }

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

// The models whose cut must reach the frame's edges: the sign and the whole
// weight field arrive, so a negative reading stays negative and a road train over
// 100 t keeps its first digits. TOLEDO frames carry no sign character.
TEST(ScaleEndToEnd, SignsAndFullWeightFieldsArrive)
{
    struct Case
    {
        const char* model;
        const char* weight;
    };
    std::vector<Case> cases;
    for (const char* model : {"AND 4322", "AND 4327", "AND FG", "AND FS", "AND HV", "RINSTROM",
                              "RANGER 2100", "RANGER 5200", "RANGER 6700", "RICE LAKE", "VISHAY",
                              "TOLEDO 8510", "TOLEDO 8520", "TOLEDO WILDCAT"}) {
        cases.push_back({model, "102340"});
        if (!QLatin1String(model).startsWith(QLatin1String("TOLEDO"))) {
            cases.push_back({model, "-40"});
        }
    }
    std::vector<std::unique_ptr<Simulator>> simulators;
    for (const Case& c : cases) {
        simulators.push_back(std::make_unique<Simulator>(
            QStringList{QStringLiteral("--model"), QLatin1String(c.model),
                        QStringLiteral("--weight"), QLatin1String(c.weight)}));
    }
    std::vector<std::unique_ptr<QProcess>> monitors;
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString device = simulators.at(i)->device();
        ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/"))) << cases.at(i).model;
        monitors.push_back(startMonitor(QLatin1String(cases.at(i).model), device));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases.at(i).model) + " " + cases.at(i).weight);
        const QStringList weights =
            finishedLines(*monitors.at(i)).filter(QStringLiteral("Latest Weight: "));
        ASSERT_FALSE(weights.isEmpty());
        bool number = false;
        const double weight = weights.last().mid(15).toDouble(&number);
        EXPECT_TRUE(number) << weights.last().toStdString();
        EXPECT_EQ(weight, QByteArray(cases.at(i).weight).toDouble())
            << weights.last().toStdString();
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
    EXPECT_TRUE(recorded.readAll().contains("8642KG \r"));

    Simulator replay({QStringLiteral("--model"), QStringLiteral("RICE LAKE"),
                      QStringLiteral("--replay"), capture, QStringLiteral("--chunk"),
                      QStringLiteral("20")});
    const std::unique_ptr<QProcess> monitor =
        startMonitor(QStringLiteral("RICE LAKE"), replay.device());
    EXPECT_TRUE(finishedLines(*monitor).contains(QStringLiteral("Latest Weight: 8642")));
}

struct ToolRun
{
    int status = -1;
    QString out;
    QString errors;
    qint64 milliseconds = 0;
};

ToolRun runTool(const char* name, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(tool(name), arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << "still running: " << name;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError()), timer.elapsed()};
}

// The installer's check says what is wrong with its command line, or with the
// port and why, and its status tells a script whether the check passed.
TEST(ScaleEndToEnd, MonitorRefusesWhatItCannotCheckAndSaysWhy)
{
    const QString models = ScaleModelList().join(QLatin1Char('\n'));
    struct Case
    {
        QStringList arguments;
        int status;
        QString says; // in standard error
    };
    const Case cases[] = {
        {{"--model", "NO SUCH SCALE", "--device", "/dev/null"}, 2, models},
        {{"--device", "/dev/null"}, 2, models},
        {{"--model", "RINSTROM", "--device", "/dev/null", "--seconds", "abc"},
         2,
         QStringLiteral("--seconds takes a number")},
        {{"--model", "RINSTROM", "--device", "/dev/null", "--seconds", "-1"},
         2,
         QStringLiteral("--seconds takes a number")},
        {{"--model", "RINSTROM", "--device", "/dev/kelvamoran-missing"},
         1,
         QStringLiteral("Message: Unable to Access Serial Port\nReason: Unable to open com port "
                        "(No such file or directory, error 2)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = runTool("kelvamoran-scale-monitor", c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("win error")));
    }
    const ToolRun list = runTool("kelvamoran-scale-monitor", {QStringLiteral("--list")});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.trimmed(), models);
}

TEST(ScaleEndToEnd, MonitorStopsAfterADecimalNumberOfSeconds)
{
    Simulator simulator({QStringLiteral("--model"), QStringLiteral("RINSTROM")});
    const ToolRun run =
        runTool("kelvamoran-scale-monitor",
                {QStringLiteral("--model"), QStringLiteral("RINSTROM"), QStringLiteral("--device"),
                 simulator.device(), QStringLiteral("--seconds"), QStringLiteral("1.5")});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_GE(run.milliseconds, 1400);
    EXPECT_LT(run.milliseconds, 10000);
}

// Commands that make no sense get a short usage line and change nothing.
TEST(ScaleEndToEnd, SimulatorRefusesNonsenseCommands)
{
    QProcess simulator;
    simulator.start(tool("kelvamoran-scale-sim"),
                    {QStringLiteral("--model"), QStringLiteral("RINSTROM"),
                     QStringLiteral("--weight"), QStringLiteral("100"), QStringLiteral("--seconds"),
                     QStringLiteral("30")});
    ASSERT_TRUE(simulator.waitForStarted(5000));
    const QByteArray commands[] = {"weight foo", "garbage -5", "interval -1", "motion maybe",
                                   "split x",    "frobnicate", "200"};
    QString errors;
    for (const QByteArray& command : commands) {
        simulator.write(command + '\n');
    }
    simulator.write("quit\n");
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitCode(), 0);
    errors = QString::fromLocal8Bit(simulator.readAllStandardError());
    EXPECT_EQ(errors.count(QStringLiteral("usage: ")), 6) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("weight 200"))) << errors.toStdString();
}

// Nobody reading the line: the simulator does not store up old messages for
// the next reader, as a real indicator's line would not.
TEST(ScaleEndToEnd, SimulatorDoesNotPileUpMessagesBeforeAReaderAttaches)
{
    // 150 messages of 18 bytes over its run, had they been kept.
    Simulator simulator({QStringLiteral("--model"), QStringLiteral("AND 4327"),
                         QStringLiteral("--interval"), QStringLiteral("10")},
                        QStringLiteral("1.5"));
    const QString device = simulator.device();
    ASSERT_FALSE(device.isEmpty());
    // Open but never read: what waits for a reader is counted, not taken.
    QFile line(device);
    ASSERT_TRUE(line.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const int fd = line.handle();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    int mostQueued = 0;
    const bool ended = waitUntil(
        [&] {
            int queued = 0;
            if (::ioctl(fd, FIONREAD, &queued) == 0) {
                mostQueued = std::max(mostQueued, queued);
            }
            return !simulator.running();
        },
        30000);
    EXPECT_TRUE(ended) << "the simulator did not end after its run";
    EXPECT_GT(mostQueued, 0);
    EXPECT_LE(mostQueued, 512);
}

// The program's poll in this process against a simulator steered from its
// standard input, as an installer would do at a site.
class PollAgainstSimulator : public ::testing::Test
{
protected:
    void start(const QString& model)
    {
        m_model = model;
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
        const QString published = expectedWeight(m_model, weight);
        return waitUntil([&] { return m_input.LatestWeight() == published; }, milliseconds);
    }

    QString m_model;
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
    // Commands are taken in order: the weight after "stop" is never sent.
    m_simulator->command("stop");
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
