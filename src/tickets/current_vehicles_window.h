#pragma once

#include <QDialog>
#include <memory>

class QListWidget;
class QListWidgetItem;

namespace kv {

class Database;
class PictureView;
class SqlQuery;

// "Current Vehicles": the registrations of the open tickets, so that the
// operator calls a vehicle back for its second weighing with one touch. Stays
// on top of the ticket window. The pictures of the current row's ticket show
// under the list.
class TfmCurrentVehicles final : public QDialog
{
    Q_OBJECT
public:
    TfmCurrentVehicles(Database& database, QWidget* parent);
    ~TfmCurrentVehicles() override;

    // Reads the open tickets again into the list.
    void RefreshCurrentVehiclesForm();

    PictureView* pictureView() const { return m_pictures; }

signals:
    // Each time the window becomes active.
    void activated();
    // A registration was clicked; the window is hidden by then and closes
    // once the connected slots return.
    void vehicleChosen(const QString& rego);

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void lbCurrentVehiclesClick(QListWidgetItem* item);

    Database& m_database;
    std::unique_ptr<SqlQuery> m_query;
    QListWidget* m_lbCurrentVehicles = nullptr;
    PictureView* m_pictures = nullptr;
};

} // namespace kv
