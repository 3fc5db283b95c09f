#pragma once

// Shared by the counter-sales tests: a test database with items and hotkeys,
// settings of the test's own, receipts written as PDF files into a folder of
// the test's own, and ways to work the modal windows as an operator does.

#include "registers/register_fixture.h"
#include "sales/sale_lines.h"
#include "support/modal_watch.h"
#include "support/settings_file.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QWidget;

namespace kvtest {

class SalesFixture : public RegisterFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One Items row; prices as (description, price text) from price 1 on.
    void seedItem(const QString& name, const std::vector<std::pair<QString, QString>>& prices);
    // Puts an item and colour text on key 1..27 of category 1..20.
    void seedKey(int key, int category, const QString& item, const QString& color);

    // The receipt PDF files written so far, oldest first.
    QStringList receiptFiles() const;
    const QString& pdfFolder() const { return m_pdfFolder; }
    // Makes printing fail: the PDF folder cannot be created.
    void breakPrinter();

    SettingsFile m_settings;
    // The sale the test builds and hands to the windows.
    kv::SaleLineTable m_sale;

private:
    QTemporaryDir m_pdf;
    QString m_pdfFolder;
    QByteArray m_savedPdfDir;
};

// A left-button click at the middle of the widget.
void Tap(QWidget& widget);

} // namespace kvtest
