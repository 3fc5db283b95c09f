/*
 * Prepares the sales tests. After the register setup it points receipt PDF output at a temporary
 * folder of its own, through an environment variable, and it restores the earlier value on
 * teardown. Helpers seed item rows and hotkeys, list the receipts written so far, and make
 * printing fail.
 */
#include "sales_fixture.h"

#include "sales/hotkey_table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>

namespace kvtest {

void SalesFixture::SetUp()
{
    RegisterFixture::SetUp();
    m_savedPdfDir = qgetenv("KELVAMORAN_PDF_DIR");
    m_pdfFolder = m_pdf.path();
    qputenv("KELVAMORAN_PDF_DIR", m_pdfFolder.toUtf8());
}

void SalesFixture::TearDown()
{
    // An unset variable and one set to an empty value both read back empty, so in both cases it
    // ends up unset.
    if (m_savedPdfDir.isEmpty()) {
        qunsetenv("KELVAMORAN_PDF_DIR");
    } else {
        qputenv("KELVAMORAN_PDF_DIR", m_savedPdfDir);
    }
    RegisterFixture::TearDown();
}

void SalesFixture::seedItem(const QString& name,
                            const std::vector<std::pair<QString, QString>>& prices)
{
    QStringList columns{QStringLiteral("Name")};
    QVariantList values{name};
    // Columns go in pairs from price 1. Two prices give Name, Price 1 Desc, Price 1 Price, Price 2
    // Desc, Price 2 Price.
    for (std::size_t n = 0; n < prices.size(); ++n) {
        columns << QStringLiteral("Price %1 Desc").arg(n + 1)
                << QStringLiteral("Price %1 Price").arg(n + 1);
        values << prices[n].first << prices[n].second;
    }
    seed(QStringLiteral("Items"), columns, values);
}

void SalesFixture::seedKey(int key, int category, const QString& item, const QString& color)
{
    ASSERT_TRUE(kv::HotkeyTable(db()).assign(key, category, item, color));
}

QStringList SalesFixture::receiptFiles() const
{
    QStringList files;
    const QDir folder(m_pdfFolder);
    // Sorting by modification time and then reversing puts the oldest receipt first.
    for (const QString& name : folder.entryList({QStringLiteral("Receipt*.pdf")}, QDir::Files,
                                                QDir::Time | QDir::Reversed)) {
        files << folder.absoluteFilePath(name);
    }
    return files;
}

void SalesFixture::breakPrinter()
{
    // A plain file where the folder would have to be.
    const QString blocker = QDir(m_pdfFolder).absoluteFilePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("KELVAMORAN_PDF_DIR", (blocker + QStringLiteral("/inside")).toUtf8());
}

void Tap(QWidget& widget)
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

} // namespace kvtest
