#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// What a register window keeps in its table: the key column its name box
// edits, the columns a save writes and the questions it puts to the operator.
struct RegisterLayout
{
    QString table;
    QString keyColumn;
    QStringList columns; // written by a save, the key among them
    QString listHigh;    // upper bound of the key when the whole register is listed
    QString existsQuestion;
    QString deleteQuestion;
};

RegisterLayout TrucksLayout();
RegisterLayout ClientsLayout();
RegisterLayout ProductsLayout();

} // namespace kv
