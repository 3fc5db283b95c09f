#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// kelvamoran --add-operator NAME --level LEVEL [IP<address>]: adds an operator
// who may sign in (a site's first Manager is made this way). The password is
// read from standard input: without echo, and twice, when it is a terminal.
int RunAddOperatorCommand(int& argc, char** argv);

// Why these arguments do not add an operator; empty when they do.
QString AddOperatorArgumentsProblem(const QStringList& arguments);

} // namespace kv
