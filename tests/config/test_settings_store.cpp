#include "config/json_settings_store.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kv;

namespace {

class JsonStoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("settings.json")); }

    void writeFile(const QByteArray& content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QJsonObject fileContent() const
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir m_dir;
};

TEST_F(JsonStoreTest, WritesTheDocumentedFormatReadableByOwnerOnly)
{
    JsonSettingsStore store(path());
    store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLport"),
                    QStringLiteral("5432"));
    store.writeInteger(QStringLiteral("Kelvamoran"), QStringLiteral("PrinterFontsize"), 12);
    store.writeBoolean(QStringLiteral("Kelvamoran"), QStringLiteral("StockLevelControl"), true);
    store.writeFloat(QStringLiteral("Kelvamoran"), QStringLiteral("PrinterHorizontalScale"), 1.25);
    ASSERT_TRUE(store.commit());

    const QJsonObject key = fileContent().value(QStringLiteral("Kelvamoran")).toObject();
    const auto entry = [&](const char* name) { return key.value(QLatin1String(name)).toObject(); };
    EXPECT_EQ(entry("SQLport").value(QStringLiteral("type")).toString(), QStringLiteral("text"));
    EXPECT_EQ(entry("SQLport").value(QStringLiteral("value")).toString(), QStringLiteral("5432"));
    EXPECT_EQ(entry("PrinterFontsize").value(QStringLiteral("type")).toString(),
              QStringLiteral("integer"));
    EXPECT_EQ(entry("PrinterFontsize").value(QStringLiteral("value")).toInt(), 12);
    EXPECT_EQ(entry("StockLevelControl").value(QStringLiteral("type")).toString(),
              QStringLiteral("boolean"));
    EXPECT_TRUE(entry("StockLevelControl").value(QStringLiteral("value")).toBool());
    EXPECT_EQ(entry("PrinterHorizontalScale").value(QStringLiteral("type")).toString(),
              QStringLiteral("float"));
    EXPECT_DOUBLE_EQ(entry("PrinterHorizontalScale").value(QStringLiteral("value")).toDouble(),
                     1.25);

    const QFile::Permissions permissions = QFile(path()).permissions();
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_FALSE(permissions & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

TEST_F(JsonStoreTest, AFileOthersMayReadIsClosedToThemWhenOpened)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct
    {
        const char* mode;
        QFileDevice::Permissions found;
    } cases[] = {
        {"readable by all", owner | QFileDevice::ReadGroup | QFileDevice::ReadOther},
        {"writable by the group", owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup},
        {"owner only", owner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        writeFile(R"({"Kelvamoran": {"SQLPassword": {"type": "text", "value": "secret"}}})");
        ASSERT_TRUE(QFile::setPermissions(path(), c.found));
        const JsonSettingsStore store(path());
        EXPECT_EQ(QFile::permissions(path()).toInt() & 0x0077, 0); // group and others
        EXPECT_EQ(QFile::permissions(path()) & owner, owner);
        EXPECT_EQ(store.readText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLPassword")),
                  QStringLiteral("secret"));
    }
}

TEST_F(JsonStoreTest, NamesIgnoreCaseAndKeepTheCreatorsSpelling)
{
    {
        JsonSettingsStore store(path());
        store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLport"),
                        QStringLiteral("5432"));
        store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("LinefeedBetweentickets"),
                        QStringLiteral("3"));
        ASSERT_TRUE(store.commit());
    }
    JsonSettingsStore store(path());
    EXPECT_EQ(store.readText(QStringLiteral("kelvamoran"), QStringLiteral("SQLPort")),
              QStringLiteral("5432"));
    EXPECT_EQ(
        store.readText(QStringLiteral("Kelvamoran"), QStringLiteral("LineFeedBetweenTickets")),
        QStringLiteral("3"));
    store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLPORT"),
                    QStringLiteral("5433"));
    ASSERT_TRUE(store.commit());

    const QJsonObject key = fileContent().value(QStringLiteral("Kelvamoran")).toObject();
    EXPECT_EQ(key.keys(),
              (QStringList{QStringLiteral("LinefeedBetweentickets"), QStringLiteral("SQLport")}));
    EXPECT_EQ(
        key.value(QStringLiteral("SQLport")).toObject().value(QStringLiteral("value")).toString(),
        QStringLiteral("5433"));
}

TEST_F(JsonStoreTest, TypedReadsRefuseOtherTypes)
{
    writeFile(R"({"K": {
        "t": {"type": "text", "value": "12"},
        "i": {"type": "integer", "value": 7},
        "b": {"type": "boolean", "value": false},
        "f": {"type": "float", "value": 2.5},
        "odd": {"type": "text", "value": 3},
        "unknown": {"type": "binary", "value": "AA=="}
    }})");
    JsonSettingsStore store(path());
    const QString k = QStringLiteral("K");
    EXPECT_EQ(store.readText(k, QStringLiteral("t")), QStringLiteral("12"));
    EXPECT_EQ(store.readText(k, QStringLiteral("missing")), QString());
    EXPECT_FALSE(store.readText(k, QStringLiteral("i")).has_value());
    EXPECT_FALSE(store.readText(k, QStringLiteral("odd")).has_value());
    EXPECT_FALSE(store.readText(k, QStringLiteral("unknown")).has_value());
    EXPECT_EQ(store.readInteger(k, QStringLiteral("i")), 7);
    EXPECT_FALSE(store.readInteger(k, QStringLiteral("t")).has_value());
    EXPECT_FALSE(store.readInteger(k, QStringLiteral("missing")).has_value());
    EXPECT_EQ(store.readBoolean(k, QStringLiteral("b")), false);
    EXPECT_EQ(store.readBoolean(k, QStringLiteral("i")), true); // a number value reads as a flag
    EXPECT_FALSE(store.readBoolean(k, QStringLiteral("t")).has_value());
    EXPECT_EQ(store.readFloat(k, QStringLiteral("f")), 2.5);
    EXPECT_FALSE(store.readFloat(k, QStringLiteral("i")).has_value());
}

TEST_F(JsonStoreTest, DamagedFileIsKeptAsideAndNeverOverwritten)
{
    const QByteArray damaged = "{\"Kelvamoran\": {\"SQLport\": ";
    writeFile(damaged);
    JsonSettingsStore store(path());
    ASSERT_FALSE(store.damagedCopy().isEmpty());
    EXPECT_NE(store.damagedCopy(), path());
    QFile kept(store.damagedCopy());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);

    // The store starts empty and writes a fresh file beside the kept one.
    EXPECT_EQ(store.readText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLport")), QString());
    store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLport"),
                    QStringLiteral("5432"));
    EXPECT_TRUE(store.commit());
    EXPECT_TRUE(QFile::exists(store.damagedCopy()));
}

TEST_F(JsonStoreTest, FolderThatCannotBeWrittenIsReported)
{
    if (geteuid() == 0) {
        // root writes anywhere; a path below a regular file cannot be created by anyone.
        writeFile("{}");
        JsonSettingsStore store(path() + QStringLiteral("/inner/settings.json"));
        store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("a"), QStringLiteral("b"));
        EXPECT_FALSE(store.isWritable());
        EXPECT_FALSE(store.commit());
        return;
    }
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    JsonSettingsStore store(folder + QStringLiteral("/settings.json"));
    store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(store.isWritable());
    EXPECT_FALSE(store.commit());
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
