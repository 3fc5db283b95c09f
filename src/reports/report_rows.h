#pragma once

#include "report_request.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace kv {

class Database;

// Reads the rows of one statement front to back without keeping them, so a
// summary over a million tickets needs no more memory than over ten. Every
// ProgressStep rows the progress callback may stop the reading.
class ReportRows
{
public:
    ReportRows(Database& db, const QString& statement, const QVariantList& values,
               ReportProgress progress = {});

    // Moves to the next row; false after the last one.
    bool next();
    // The field as text; NULL reads as the empty text.
    QString text(int field) const;
    int integer(int field) const;

    static constexpr int ProgressStep = 2000;

private:
    QString m_connectionName;
    QSqlQuery m_query;
    ReportProgress m_progress;
    int m_read = 0;
};

} // namespace kv
