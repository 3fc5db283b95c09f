#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTableView;
class QTimer;

namespace kv {

class Database;
class PictureView;
class TicketListModel;

// "Ticket Database": the whole Tickets table ("Tickets") or the counter
// sales' item transactions ("Items") in a grid, maximised. Stored tickets are
// legal records, so the grid is read-only; it sorts by a click on a column
// title and narrows to the rows holding the text in the search box. Under
// the tickets, the camera pictures of the selected one.
class TfmTicketDatabase final : public QDialog
{
    Q_OBJECT
public:
    TfmTicketDatabase(Database& database, const QString& tableName, QWidget* parent = nullptr);
    ~TfmTicketDatabase() override;

    const QString& tableName() const { return m_tableName; }
    // The pictures of the selected ticket; null for the item transactions.
    PictureView* pictureView() const { return m_pictures; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormActivate();
    void applySearch();
    // Reads only the selected row's pictures, so scrolling stays quick.
    void showPicturesOfRow(int row);

    QString m_tableName;
    bool m_scaled = false;
    bool m_skipNextActivate = false;
    TicketListModel* m_rows = nullptr;
    Database& m_database;
    QTableView* m_DBGrid1 = nullptr;
    PictureView* m_pictures = nullptr;
    QLineEdit* m_ebSearch = nullptr;
    QTimer* m_searchDelay = nullptr;
};

} // namespace kv
