/*
 * Builds the crossings report from the crossings read from the store for the requested days. After
 * giving their count to the progress callback, it writes a title, a heading row, one row per
 * crossing and a totals line into a ReportDocument. Each crossing gives an eight-column printed
 * row and a ten-column CSV row, which adds the workstation and the units. Helpers format times for
 * screen and CSV and turn a crossing's status into its State text.
 */
#include "config/settings.h"
#include "core/timing.h"
#include "db/crossing_store.h"
#include "report_builders.h"
#include "report_values.h"

#include <QDateTime>
#include <QLocale>

namespace kv {

namespace {

// One position per printed column, shared by the heading row and every crossing row so their
// columns line up.
const std::vector<int> CrossingPositions{0, -7, 9, 25, -37, -45, 47, 61};

// An invalid time, such as that of a crossing not yet ended, shows as an empty cell.
QString shownTime(const QDateTime& at)
{
    return at.isValid() ? QLocale().toString(at, QLocale::ShortFormat) : QString();
}

// The end on the start's day is its time alone.
QString shownEnd(const QDateTime& started, const QDateTime& ended)
{
    // A start at 09:00 and an end at 09:40 the same day show the end as 09:40 only; an end the
    // next day, or either time invalid, keeps its full date.
    if (ended.isValid() && started.isValid() && ended.date() == started.date()) {
        return QLocale().toString(ended.time(), QLocale::ShortFormat);
    }
    return shownTime(ended);
}

// A fixed format that does not follow the user's locale, so CSV times have one shape on every
// machine.
QString csvTime(const QDateTime& at)
{
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

// Open wins over everything else; otherwise tickets decide between weighed and the unweighed flag,
// so an interrupted crossing with tickets reads "interrupted, weighed" and a closed one with
// neither tickets nor the flag reads "waiting".
QString CrossingState(const CrossingRecord& crossing)
{
    if (crossing.status == CrossingStatus::Open) {
        return QStringLiteral("on the scale");
    }
    const QString ending = crossing.status == CrossingStatus::Interrupted
                               ? QStringLiteral("interrupted, ")
                               : QString();
    if (!crossing.tickets.isEmpty()) {
        return ending + QStringLiteral("weighed");
    }
    return ending + (crossing.unweighed ? QStringLiteral("unweighed") : QStringLiteral("waiting"));
}

ReportDocument CrossingsReport(Database& db, const ReportRequest& request,
                               const ReportProgress& progress)
{
    CrossingFilter filter;
    filter.from = request.from.startOfDay();
    // The range ends at the start of the day after request.to, so times during request.to itself
    // fall before its end.
    filter.to = request.to.addDays(1).startOfDay();
    filter.unweighedOnly = request.unweighedOnly;
    filter.now = request.now.isValid() ? request.now : Clock::now();
    const std::vector<CrossingRecord> crossings = CrossingStore(db).read(filter);
    // When set, progress hears the crossing count once; a false answer cancels the whole report by
    // throwing ReportCancelled.
    if (progress && !progress(static_cast<int>(crossings.size()))) {
        throw ReportCancelled{};
    }

    ReportDocument document;
    document.kind = QStringLiteral("crossings");
    document.twelvePointHeaders = true;
    document.csvHeader = QStringList{
        QStringLiteral("Crossing"),       QStringLiteral("Scale"), QStringLiteral("Workstation"),
        QStringLiteral("Started"),        QStringLiteral("Ended"), QStringLiteral("Highest Weight"),
        QStringLiteral("Highest Stable"), QStringLiteral("Units"), QStringLiteral("State"),
        QStringLiteral("Tickets")};
    // Indexes into csvHeader: Crossing, Scale, Highest Weight and Highest Stable.
    document.csvNumberColumns = {0, 1, 5, 6};
    document.addLine((request.unweighedOnly ? QStringLiteral("KELVAMORAN UNWEIGHED CROSSINGS From ")
                                            : QStringLiteral("KELVAMORAN CROSSINGS REPORT From ")) +
                     TitleDate(request.from) + QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());
    document.addColumns({QStringLiteral("No"), QStringLiteral("Scale"), QStringLiteral("Started"),
                         QStringLiteral("Ended"), QStringLiteral("Highest"),
                         QStringLiteral("Stable"), QStringLiteral("State"),
                         QStringLiteral("Tickets")},
                        CrossingPositions);

    int weighed = 0;
    int unweighed = 0;
    int interrupted = 0;
    for (const CrossingRecord& crossing : crossings) {
        // A crossing may count in several totals: an interrupted crossing with tickets counts as
        // weighed and as interrupted.
        weighed += crossing.tickets.isEmpty() ? 0 : 1;
        unweighed += crossing.unweighed ? 1 : 0;
        interrupted += crossing.status == CrossingStatus::Interrupted ? 1 : 0;
        const QString number = QString::number(crossing.number);
        const QString scale = QString::number(crossing.scaleNumber);
        const QString tickets = crossing.tickets.join(QLatin1Char(' '));
        document.addColumns({number, scale, shownTime(crossing.started),
                             shownEnd(crossing.started, crossing.ended), crossing.highestWeight,
                             crossing.highestStableWeight, CrossingState(crossing), tickets},
                            CrossingPositions,
                            {number, scale, crossing.workstation, csvTime(crossing.started),
                             csvTime(crossing.ended), crossing.highestWeight,
                             crossing.highestStableWeight, Settings.Units, CrossingState(crossing),
                             tickets});
    }
    document.addLine(QString());
    document.addLine(QStringLiteral("Crossings: %1   Weighed: %2   Unweighed: %3   Interrupted: %4")
                         .arg(crossings.size())
                         .arg(weighed)
                         .arg(unweighed)
                         .arg(interrupted));
    return document;
}

} // namespace kv
