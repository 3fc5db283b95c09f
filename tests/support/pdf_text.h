#pragma once

#include <QString>
#include <vector>

namespace kvtest {

// A word of a PDF file as pdftotext -bbox reads it back, in points from the
// top-left corner of its page.
struct PdfWord
{
    int page; // from 1
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    QString text;
};

struct PdfWords
{
    int pages = 0;
    std::vector<PdfWord> words;

    std::vector<PdfWord> find(const QString& text) const;
};

// Runs pdftotext -bbox on the file; an empty result and a test failure when it cannot.
PdfWords ReadPdfWords(const QString& path);

// The file's text as pdftotext -layout lays it out in lines; a test failure when it cannot.
QString PdfLayoutText(const QString& path);

} // namespace kvtest
