#include "password_hash.h"

#include "core/errors.h"

#include <sodium.h>

namespace kv {

namespace {

void initialiseSodium()
{
    static const int status = sodium_init();
    if (status < 0) {
        throw Error(QStringLiteral("The password library could not be started."));
    }
}

} // namespace

QString HashPassword(const QString& password)
{
    if (password == NoPassword) {
        return NoPassword;
    }
    initialiseSodium();
    const QByteArray utf8 = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw Error(QStringLiteral("Not enough memory to protect the password."));
    }
    return QString::fromLatin1(hashed);
}

bool PasswordMatches(const QString& stored, const QString& typed)
{
    if (IsNoPassword(stored)) {
        return typed == NoPassword;
    }
    if (!stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))) {
        return false;
    }
    initialiseSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    if (hash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool IsNoPassword(const QString& stored)
{
    return stored == NoPassword;
}

} // namespace kv
