/*
 * Extracts text from PDF files for tests by running the pdftotext tool. PdfLayoutText returns the
 * laid-out plain text. ReadPdfWords parses the tool's -bbox HTML into positioned words numbered by
 * page, and PdfWords::find picks out the words with an exact text.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

namespace kvtest {

std::vector<PdfWord> PdfWords::find(const QString& text) const
{
    // The match is exact and case-sensitive, and the results keep document order.
    std::vector<PdfWord> found;
    for (const PdfWord& word : words) {
        if (word.text == text) {
            found.push_back(word);
        }
    }
    return found;
}

namespace {

// pdftotext's output with the given option; empty and a test failure when it cannot run.
QString runPdftotext(const QString& option, const QString& path)
{
    QProcess process;
    // The trailing - sends the output to stdout, so no file is written.
    process.start(QStringLiteral("pdftotext"), {option, path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PdfLayoutText(const QString& path)
{
    return runPdftotext(QStringLiteral("-layout"), path);
}

PdfWords ReadPdfWords(const QString& path)
{
    const QString html = runPdftotext(QStringLiteral("-bbox"), path);
    // Empty output means runPdftotext failed and has already reported it.
    if (html.isEmpty()) {
        return {};
    }
    // One pattern matches both page starts and words, so a single pass in document order numbers
    // each word by the pages seen so far. For example, a word after the second <page match gets
    // page 2.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                       "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    PdfWords result;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++result.pages;
            continue;
        }
        result.words.push_back({result.pages, match.captured(1).toDouble(),
                                match.captured(2).toDouble(), match.captured(3).toDouble(),
                                match.captured(4).toDouble(),
                                QTextDocumentFragment::fromHtml(match.captured(5)).toPlainText()});
    }
    return result;
}

} // namespace kvtest
