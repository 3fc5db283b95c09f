/*
 * Fills a modal list with the Name column of the Items range query and records the row the
 * operator confirms. OK and a double-click both go to btOKClick, which stores the current row's
 * text and then accepts. Cancel clears the stored name and rejects. The caller reads
 * SelectedItemName after the dialog returns.
 */
#include "select_item_window.h"

#include "db/database.h"
#include "db/query_builders.h"
#include "db/sql_query.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfmSelectItem::TfmSelectItem(Database& database, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelectItem"));
    setWindowTitle(QStringLiteral("Select Item"));
    m_lbItems = new QListWidget(this);
    m_lbItems->setObjectName(QStringLiteral("lbItems"));
    QFont listFont = m_lbItems->font();
    listFont.setPointSize(12);
    m_lbItems->setFont(listFont);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(ok, &QPushButton::clicked, this, &TfmSelectItem::btOKClick);
    connect(cancel, &QPushButton::clicked, this, &TfmSelectItem::btCancelClick);
    // A double-click takes the same path as OK, so the clicked row becomes the choice without a
    // separate handler.
    connect(m_lbItems, &QListWidget::itemDoubleClicked, this, &TfmSelectItem::btOKClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbItems);
    layout->addLayout(buttons);
    resize(360, 420);

    // A query of its own: the shared items query belongs to the settings grid behind this window.
    SqlQuery items(database.connectionName(), QStringLiteral("qrSelectItem"));
    BuildRangeQuery(items, QStringLiteral("Items"), QStringLiteral("Name"), QString(),
                    QStringLiteral("zzzzzzzzzzzzzzzzzzz"), QStringLiteral("Name"),
                    QStringLiteral("Name"));
    for (items.first(); !items.eof(); items.next()) {
        m_lbItems->addItem(items.text(QStringLiteral("Name")));
    }
}

void TfmSelectItem::btOKClick()
{
    const QListWidgetItem* current = m_lbItems->currentItem();
    // A row can be current without being selected, so both conditions are checked. If either
    // fails, the name is left empty but the dialog still accepts, and the caller has to test for
    // the empty name.
    m_selectedItemName = current != nullptr && current->isSelected() ? current->text() : QString();
    accept();
}

void TfmSelectItem::btCancelClick()
{
    // Cleared so that SelectedItemName is empty after Cancel, even if an earlier OK had set it.
    m_selectedItemName.clear();
    reject();
}

} // namespace kv
