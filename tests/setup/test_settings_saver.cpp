// Saving the settings window's contents without the window: what happens
// when the store refuses, and the memo lines.

#include "config/json_settings_store.h"
#include "config/settings.h"
#include "setup/settings_edits.h"
#include "setup/settings_saver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks the saving step of the settings window without opening the window. A SettingsRecord is
// turned into edits with EditsFromSettings and optionally changed. The edits are then saved
// through a JsonSettingsStore back into that same record, which plays the part of the running
// settings. The SaveOutcome's status and message report whether the store took the write, and the
// record must change only when it did. MemoLine reads one line of a memo's text by its line
// number.
TEST(SettingsSaver, AStoreThatCannotBeWrittenLeavesTheRunningSettingsAlone)
{
    QTemporaryDir dir;
    // A folder where the file should be: the save cannot replace it.
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // mkpath creates a directory at the exact path where the store will write its JSON file, so
    // the store's write is refused.
    ASSERT_TRUE(QDir().mkpath(path));
    JsonSettingsStore store(path);
    SettingsRecord record;
    SettingsEdits edits = EditsFromSettings(record);
    edits.OwnerName = QStringLiteral("Changed");
    edits.Units = QStringLiteral("Lbs");
    // The record is both the source of the edits and the target of the save, so a failed save must
    // leave it at its defaults.
    const SaveOutcome outcome = SaveSettingsEdits(edits, store, record);
    EXPECT_EQ(outcome.status, SaveOutcome::Status::StoreFailed);
    // The system's reason follows the file's name.
    EXPECT_EQ(outcome.message,
              QStringLiteral("Unable to write to system registry\n%1: Is a directory")
                  .arg(QDir::toNativeSeparators(path)));
    // The typed "Changed" and "Lbs" never reached the record: it keeps its empty owner and its
    // default Kg units.
    EXPECT_TRUE(record.OwnerName.isEmpty());
    EXPECT_EQ(record.Units, QStringLiteral("Kg"));
}

TEST(SettingsSaver, UntouchedEditsSaveTheSettingsTheyCameFrom)
{
    QTemporaryDir dir;
    JsonSettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    SettingsRecord record;
    record.FooterMessage[1] = QStringLiteral("One");
    // FooterMessage[2] is left blank, so after the save index 3's text moves down to 2 and index 3
    // is emptied, as checked below.
    record.FooterMessage[3] = QStringLiteral("Three"); // blank messages close up
    record.HeaderLine[19] = QStringLiteral("Last");
    record.ReceiptHorizontalScale = 0.5;
    // One third has no exact decimal form, so the exact comparison below shows that the value
    // survives its conversion to text and back unchanged.
    record.PrinterHorizontalScale = 1.0 / 3.0;
    const SettingsRecord before = record;
    SettingsEdits edits = EditsFromSettings(record);
    ASSERT_EQ(SaveSettingsEdits(edits, store, record).status, SaveOutcome::Status::Saved);
    EXPECT_EQ(record.FooterMessage[1], QStringLiteral("One"));
    EXPECT_EQ(record.FooterMessage[2], QStringLiteral("Three"));
    EXPECT_EQ(record.FooterMessage[3], QString());
    EXPECT_EQ(record.HeaderLine, before.HeaderLine);
    EXPECT_DOUBLE_EQ(record.ReceiptHorizontalScale, 0.5);
    EXPECT_EQ(record.PrinterHorizontalScale,
              before.PrinterHorizontalScale); // shortest text round-trips
    EXPECT_EQ(record.CurrentReceiptNo, before.CurrentReceiptNo);
    EXPECT_EQ(record.PricePerTicket, before.PricePerTicket);
}

TEST(SettingsSaver, MemoLines)
{
    const QString memo = QStringLiteral("a\n\nc");
    EXPECT_EQ(MemoLine(memo, 1), QStringLiteral("a"));
    EXPECT_EQ(MemoLine(memo, 2), QString());
    EXPECT_EQ(MemoLine(memo, 3), QStringLiteral("c"));
    EXPECT_EQ(MemoLine(memo, 4), QString());
    EXPECT_EQ(MemoLine(QString(), 1), QString());
}

} // namespace
