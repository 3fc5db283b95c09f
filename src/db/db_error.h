#pragma once

#include "core/errors.h"

class QSqlError;

namespace kv {

// A failure reported by the database server or its driver. The message is the
// server's own text where the server gave one, so the operator sees what the
// server objected to ("value too long for type character varying(40)").
class DbError : public Error
{
public:
    using Error::Error;

    static DbError fromSqlError(const QSqlError& error);
};

} // namespace kv
