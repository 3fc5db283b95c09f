#include "config/json_settings_store.h"
#include "config/settings.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class LoadSettingsTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("settings.json")); }

    // Writes one stored value into a fresh file, then loads.
    SettingsRecord loadWith(const char* name, const char* type, const char* jsonValue)
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(R"({"Kelvamoran": {")") + name + R"(": {"type": ")" + type +
                   R"(", "value": )" + jsonValue + "}}}");
        file.close();
        JsonSettingsStore store(path());
        return LoadSettings(store).settings;
    }

    QTemporaryDir m_dir;
};

TEST_F(LoadSettingsTest, FreshStoreGivesDefaultsAndWritesBackTheDatabaseKeys)
{
    JsonSettingsStore store(path());
    const LoadSettingsResult result = LoadSettings(store);
    EXPECT_FALSE(result.writeFailed);
    const SettingsRecord& s = result.settings;
    EXPECT_EQ(s.CurrentReceiptNo, QStringLiteral("0000000001"));
    EXPECT_EQ(s.DrawerPort, QStringLiteral("COM1"));
    EXPECT_EQ(s.DrawerOpenSequence, QStringLiteral("27,112,0,25,250"));
    EXPECT_EQ(s.ReceiptPrinterFont, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(s.PrintTaxInvoiceOnReceipt);
    EXPECT_FALSE(s.AutomaticRecieptPrint);
    EXPECT_FALSE(s.DirectDrawerConnection);
    EXPECT_FALSE(s.StockLevelControl);
    EXPECT_EQ(s.RecieptFontSize, 10);
    EXPECT_EQ(s.ReceiptHorizontalScale, 1.0);
    EXPECT_EQ(s.LogoLeftOffset, 10.0);
    EXPECT_EQ(s.PrinterHorizontalScale, 1.0);
    EXPECT_EQ(s.LineFeedBetweenTickets, 2);
    EXPECT_EQ(s.TicketType, 1);
    EXPECT_EQ(s.DriverCodeLength, 0);
    EXPECT_EQ(s.PricePerTicket, QStringLiteral("10.00"));
    EXPECT_EQ(s.CurrencySymbol, QStringLiteral("$"));
    EXPECT_EQ(s.PrinterFontsize, 10);
    EXPECT_EQ(s.Units, QStringLiteral("Kg"));
    EXPECT_EQ(s.ScalePort1, QString());
    EXPECT_EQ(s.SQLDatabaseName, QStringLiteral("postgres"));
    EXPECT_EQ(s.SQLPort, QStringLiteral("5432"));

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject key = QJsonDocument::fromJson(file.readAll())
                                .object()
                                .value(QStringLiteral("Kelvamoran"))
                                .toObject();
    const std::pair<const char*, const char*> expected[] = {{"SQLDatabaseName", "postgres"},
                                                            {"SQLUserName", "postgres"},
                                                            {"SQLPassword", "vintaroq"},
                                                            {"SQLConnection", "localhost"},
                                                            {"SQLport", "5432"}};
    EXPECT_EQ(key.size(), 5);
    for (const auto& [name, value] : expected) {
        const QJsonObject entry = key.value(QLatin1String(name)).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("type")).toString(), QStringLiteral("text")) << name;
        EXPECT_EQ(entry.value(QStringLiteral("value")).toString(), QLatin1String(value)) << name;
    }
}

// An empty password is kept, so that libpq looks for one in ~/.pgpass.
TEST_F(LoadSettingsTest, StoredDatabaseValuesAreKeptAndAnEmptyPasswordStaysEmpty)
{
    {
        JsonSettingsStore store(path());
        store.writeText(SettingsKey, QStringLiteral("SQLPort"), QStringLiteral("6543"));
        store.writeText(SettingsKey, QStringLiteral("SQLPassword"), QString());
        store.writeText(SettingsKey, QStringLiteral("SQLDatabaseName"),
                        QStringLiteral("Kelvamoran"));
        ASSERT_TRUE(store.commit());
    }
    JsonSettingsStore store(path());
    const SettingsRecord s = LoadSettings(store).settings;
    EXPECT_EQ(s.SQLPort, QStringLiteral("6543"));
    EXPECT_EQ(s.SQLPassword, QString());
    EXPECT_EQ(s.SQLDatabaseName, QStringLiteral("Kelvamoran"));
    JsonSettingsStore reread(path());
    EXPECT_EQ(reread.readText(SettingsKey, QStringLiteral("SQLPassword")), QString());
    EXPECT_EQ(reread.readText(SettingsKey, QStringLiteral("SQLport")), QStringLiteral("6543"));
}

struct TypeRuleCase
{
    const char* name;
    const char* type;
    const char* value;
    std::function<QString(const SettingsRecord&)> field;
    const char* expected;
};

class TypeRuleTest : public LoadSettingsTest, public ::testing::WithParamInterface<TypeRuleCase>
{
};

TEST_P(TypeRuleTest, LoadsOrFallsBackToTheDefault)
{
    const TypeRuleCase& c = GetParam();
    EXPECT_EQ(c.field(loadWith(c.name, c.type, c.value)), QString::fromUtf8(c.expected));
}

QString number(double value)
{
    return QString::number(value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeRuleTest,
    ::testing::Values(
        TypeRuleCase{"RecieptFontSize", "text", "\"14\"",
                     [](auto& s) { return number(s.RecieptFontSize); }, "10"},
        TypeRuleCase{"RecieptFontSize", "integer", "14",
                     [](auto& s) { return number(s.RecieptFontSize); }, "14"},
        TypeRuleCase{"TicketType", "integer", "2", [](auto& s) { return number(s.TicketType); },
                     "1"},
        TypeRuleCase{"TicketType", "text", "\"0\"", [](auto& s) { return number(s.TicketType); },
                     "0"},
        TypeRuleCase{"TicketType", "text", "\"two\"", [](auto& s) { return number(s.TicketType); },
                     "1"},
        TypeRuleCase{"ScalePort1", "text", "\"COM1\"", [](auto& s) { return s.ScalePort1; }, ""},
        TypeRuleCase{"ScalePort1", "text", "\"5\"", [](auto& s) { return s.ScalePort1; }, ""},
        TypeRuleCase{"ScalePort1", "text", "\"3\"", [](auto& s) { return s.ScalePort1; }, "3"},
        TypeRuleCase{"ScalePort2", "text", "\"NONE\"", [](auto& s) { return s.ScalePort2; },
                     "NONE"},
        TypeRuleCase{"ScaleBaudRate1", "text", "\"115200\"",
                     [](auto& s) { return s.ScaleBaudRate1; }, ""},
        TypeRuleCase{"ScaleBaudRate1", "text", "\"4800\"", [](auto& s) { return s.ScaleBaudRate1; },
                     "4800"},
        TypeRuleCase{"PrintTaxInvoiceOnReceipt", "boolean", "false",
                     [](auto& s) { return number(s.PrintTaxInvoiceOnReceipt); }, "0"},
        TypeRuleCase{"PrintTaxInvoiceOnReceipt", "text", "\"no\"",
                     [](auto& s) { return number(s.PrintTaxInvoiceOnReceipt); }, "1"},
        TypeRuleCase{"StockLevelControl", "boolean", "true",
                     [](auto& s) { return number(s.StockLevelControl); }, "1"},
        TypeRuleCase{"PrinterHorizontalScale", "text", "\"1.5\"",
                     [](auto& s) { return number(s.PrinterHorizontalScale); }, "1"},
        TypeRuleCase{"PrinterHorizontalScale", "float", "1.5",
                     [](auto& s) { return number(s.PrinterHorizontalScale); }, "1.5"},
        TypeRuleCase{"ReceiptHorizontalScale", "text", "\"0.8\"",
                     [](auto& s) { return number(s.ReceiptHorizontalScale); }, "0.8"},
        TypeRuleCase{"ReceiptHorizontalScale", "text", "\"wide\"",
                     [](auto& s) { return number(s.ReceiptHorizontalScale); }, "1"},
        TypeRuleCase{"DriverCodeLength", "text", "\"6\"",
                     [](auto& s) { return number(s.DriverCodeLength); }, "6"},
        TypeRuleCase{"LinefeedBetweentickets", "text", "\"4\"",
                     [](auto& s) { return number(s.LineFeedBetweenTickets); }, "4"},
        TypeRuleCase{"Units", "integer", "3", [](auto& s) { return s.Units; }, "Kg"},
        TypeRuleCase{"FooterLine19", "text", "\"Thank you\"",
                     [](auto& s) { return s.FooterLine[19]; }, "Thank you"},
        TypeRuleCase{"CustomLabel6", "text", "\"Docket\"", [](auto& s) { return s.CustomLabel[6]; },
                     "Docket"},
        TypeRuleCase{"Vessel8Capacity", "text", "\"5000\"",
                     [](auto& s) { return s.VesselCapacity[8]; }, "5000"}));

// Messages logged while a test loads, so what the loader reports can be checked.
QStringList& loggedWarnings()
{
    static QStringList lines;
    return lines;
}

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg) {
        loggedWarnings() << message;
    }
}

TEST_F(LoadSettingsTest, StoredNumbersOutsideTheirRangeTakeTheDefaultAndAreLogged)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* value;
        std::function<double(const SettingsRecord&)> field;
        double expected;
        bool logged;
    };
    const auto lineFeeds = [](const SettingsRecord& s) { return s.LineFeedBetweenTickets; };
    const auto ticketType = [](const SettingsRecord& s) { return s.TicketType; };
    const auto driverCode = [](const SettingsRecord& s) { return s.DriverCodeLength; };
    const auto printerFont = [](const SettingsRecord& s) { return s.PrinterFontsize; };
    const auto receiptFont = [](const SettingsRecord& s) { return s.RecieptFontSize; };
    const auto printerScale = [](const SettingsRecord& s) { return s.PrinterHorizontalScale; };
    const auto receiptWidth = [](const SettingsRecord& s) { return s.ReceiptHorizontalScale; };
    const auto receiptHeight = [](const SettingsRecord& s) { return s.ReceiptVerticalScale; };
    const auto logoOffset = [](const SettingsRecord& s) { return s.LogoLeftOffset; };
    const Case cases[] = {
        {"LinefeedBetweentickets", "text", "\"30000000\"", lineFeeds, 2, true},
        {"LineFeedBetweenTickets", "text", "\"-1\"", lineFeeds, 2, true},
        {"LineFeedBetweenTickets", "text", "\"99\"", lineFeeds, 99, false},
        {"LineFeedBetweenTickets", "text", "\"0\"", lineFeeds, 0, false},
        {"TicketType", "text", "\"99999999\"", ticketType, 1, true},
        {"TicketType", "text", "\"3\"", ticketType, 1, true},
        {"TicketType", "text", "\"-1\"", ticketType, 1, true},
        {"TicketType", "text", "\"2\"", ticketType, 2, false},
        {"DriverCodeLength", "text", "\"21\"", driverCode, 0, true},
        {"DriverCodeLength", "text", "\"20\"", driverCode, 20, false},
        {"PrinterFontsize", "integer", "0", printerFont, 10, true},
        {"PrinterFontsize", "integer", "2000000000", printerFont, 10, true},
        {"PrinterFontsize", "integer", "72", printerFont, 72, false},
        {"RecieptFontSize", "integer", "3", receiptFont, 10, true},
        {"RecieptFontSize", "integer", "4", receiptFont, 4, false},
        {"PrinterHorizontalScale", "float", "0", printerScale, 1, true},
        {"PrinterHorizontalScale", "float", "1e300", printerScale, 1, true},
        {"PrinterHorizontalScale", "float", "0.1", printerScale, 0.1, false},
        {"ReceiptHorizontalScale", "text", "\"nan\"", receiptWidth, 1, true},
        {"ReceiptHorizontalScale", "text", "\"-0.5\"", receiptWidth, 1, true},
        {"ReceiptVerticalScale", "text", "\"inf\"", receiptHeight, 1, true},
        {"ReceiptVerticalScale", "text", "\"10\"", receiptHeight, 10, false},
        {"LogoLeftOffset", "text", "\"1e12\"", logoOffset, 10, true},
        {"LogoLeftOffset", "text", "\"250\"", logoOffset, 250, false},
    };
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        loggedWarnings().clear();
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(R"({"Kelvamoran": {")") + c.name + R"(": {"type": ")" + c.type +
                   R"(", "value": )" + c.value + "}}}");
        file.close();
        JsonSettingsStore store(path());
        const LoadSettingsResult result = LoadSettings(store);

        EXPECT_DOUBLE_EQ(c.field(result.settings), c.expected);
        ASSERT_EQ(result.outOfRange.size(), c.logged ? 1 : 0);
        ASSERT_EQ(loggedWarnings().size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(loggedWarnings().front(), result.outOfRange.front());
            EXPECT_TRUE(
                result.outOfRange.front().contains(QLatin1String(c.name), Qt::CaseInsensitive))
                << result.outOfRange.front().toStdString();
            EXPECT_TRUE(result.outOfRange.front().contains(QStringLiteral("default")));
        }
    }
    qInstallMessageHandler(previous);
}

TEST_F(LoadSettingsTest, OverLongTextsLoadWhole)
{
    const QString longText(100000, QLatin1Char('x'));
    {
        JsonSettingsStore store(path());
        store.writeText(SettingsKey, QStringLiteral("OwnerName"), longText);
        ASSERT_TRUE(store.commit());
    }
    JsonSettingsStore store(path());
    EXPECT_EQ(LoadSettings(store).settings.OwnerName, longText);
}

// The log lines written while the collector lives.
class LogLines
{
public:
    LogLines() : m_previous(qInstallMessageHandler(&LogLines::handle)) { s_lines.clear(); }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    static QString text() { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        s_lines.append(message);
    }
    QtMessageHandler m_previous;
    static inline QStringList s_lines;
};

// A connection value that is stored but cannot be used is replaced by its
// default and the log says so, never showing a password; a value that can be
// used is taken without a word.
TEST_F(LoadSettingsTest, UnusableConnectionValuesTakeTheDefaultAndAreSaid)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* json;
        std::function<QString(const SettingsRecord&)> field;
        const char* expected;
        const char* logged; // empty: nothing logged
    };
    const auto port = [](const SettingsRecord& s) { return s.SQLPort; };
    const auto password = [](const SettingsRecord& s) { return s.SQLPassword; };
    const auto sslMode = [](const SettingsRecord& s) { return s.SQLSSLMode; };
    const std::vector<Case> cases = {
        {"SQLport", "integer", "5433", port, "5432", "SQLPort holds no usable value"},
        {"SQLport", "text", "\"\"", port, "5432", "SQLPort holds no usable value (it is empty)"},
        {"SQLport", "text", "\"5433\"", port, "5433", ""},
        {"SQLPassword", "integer", "1234", password, "vintaroq", "SQLPassword holds no usable"},
        {"SQLPassword", "text", "\"\"", password, "", ""},
        {"SQLSSLMode", "text", "\"requir\"", sslMode, "prefer", "SQLSSLMode \"requir\""},
        {"SQLSSLMode", "text", "\"verify-full\"", sslMode, "verify-full", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.json);
        const LogLines log;
        EXPECT_EQ(c.field(loadWith(c.name, c.type, c.json)), QLatin1String(c.expected));
        if (*c.logged == '\0') {
            EXPECT_TRUE(LogLines::text().isEmpty()) << LogLines::text().toStdString();
        } else {
            EXPECT_TRUE(LogLines::text().contains(QLatin1String(c.logged)))
                << LogLines::text().toStdString();
        }
        EXPECT_FALSE(LogLines::text().contains(QLatin1String("vintaroq")));
    }
}

TEST_F(LoadSettingsTest, UnwritableStoreIsReported)
{
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JsonSettingsStore store(blocker.fileName() + QStringLiteral("/settings.json"));
    const LoadSettingsResult result = LoadSettings(store);
    EXPECT_TRUE(result.writeFailed);
    EXPECT_EQ(result.settings.SQLPassword, QStringLiteral("vintaroq"));
}

} // namespace
