/*
 * Checks site names, derives from them the head office's database and subscription names, and maps
 * a database name back to its site.
 */
#include "site_name.h"

#include <QRegularExpression>

namespace kv {

namespace {

const QString DatabasePrefix = QStringLiteral("kelvamoran_site_");

} // namespace

QString SiteNameProblem(const QString& name)
{
    // One letter, then up to 29 more: 1 to 30 characters.
    static const QRegularExpression valid(QStringLiteral("^[a-z][a-z0-9_]{0,29}$"));
    if (!valid.match(name).hasMatch()) {
        return QStringLiteral("A site name is 1 to 30 lower case letters, digits or \"_\", "
                              "starting with a letter: \"%1\" is not.")
            .arg(name);
    }
    if (name == QLatin1String("all")) {
        return QStringLiteral("\"all\" stands for every site; the site needs another name.");
    }
    return {};
}

QString SiteDatabaseName(const QString& name)
{
    return DatabasePrefix + name;
}

QString SiteSubscriptionName(const QString& name)
{
    return QStringLiteral("kelvamoran_hq_") + name;
}

QString SiteOfDatabase(const QString& databaseName)
{
    if (!databaseName.startsWith(DatabasePrefix)) {
        return {};
    }
    const QString name = databaseName.mid(DatabasePrefix.size());
    // kelvamoran_site_north gives north; kelvamoran_site_all and kelvamoran_site_North give empty,
    // since those names fail SiteNameProblem.
    return SiteNameProblem(name).isEmpty() ? name : QString();
}

} // namespace kv
