/*
 * Moves a camera address between its stored form, which holds the password, and the forms shown in
 * windows, logs and change records, which leave it out. Each function parses tolerantly and falls
 * back to an empty or fixed text when the address cannot be read.
 */
#include "camera_address.h"

#include <QUrl>

namespace kv {

QString CameraAddressForDisplay(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        // Nothing of an unreadable text is shown: it may hold a password.
        return QStringLiteral("(an address that cannot be read)");
    }
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

QString CameraAddressForEditing(const QString& storedUrl)
{
    // Empty or unreadable stored text gives an empty box rather than raw text that could hold a
    // password.
    if (storedUrl.trimmed().isEmpty()) {
        return {};
    }
    const QUrl parsed(storedUrl.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid()) {
        return {};
    }
    return parsed.adjusted(QUrl::RemovePassword).toString();
}

QString CameraAddressToStore(const QString& typedUrl, const QString& typedPassword,
                             const QString& storedUrl)
{
    const QString typed = typedUrl.trimmed();
    if (typed.isEmpty()) {
        return {};
    }
    QUrl url(typed, QUrl::TolerantMode);
    // An address that cannot be parsed is stored as typed, since no password can be added to it.
    if (!url.isValid() || !url.password().isEmpty()) {
        return typed;
    }
    if (!typedPassword.isEmpty()) {
        url.setPassword(typedPassword);
        return url.toString();
    }
    const QUrl stored(storedUrl.trimmed(), QUrl::TolerantMode);
    // The stored password carries over only when the user is non-empty and unchanged; a renamed or
    // removed user stores no password.
    if (!url.userName().isEmpty() && url.userName() == stored.userName() &&
        !stored.password().isEmpty()) {
        url.setPassword(stored.password());
        return url.toString();
    }
    return typed;
}

QString WithoutAddressPassword(const QString& text)
{
    // Empty text is returned as it is, so a log shows a cleared address as cleared rather than as
    // "(changed)".
    if (text.trimmed().isEmpty()) {
        return text;
    }
    const QUrl parsed(text.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        // Unreadable as an address: any part of it may be the password.
        return QStringLiteral("(changed)");
    }
    return parsed.adjusted(QUrl::RemovePassword).toString();
}

} // namespace kv
