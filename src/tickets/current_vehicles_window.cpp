/*
 * Shows a stay-on-top list of the open tickets' registrations, read through a query of its own,
 * with the pictures of the current row's ticket below. The list is filled at construction and read
 * again each time the window becomes active, right after the activated signal goes out. Each row
 * keeps its ticket number as item data, which the picture view uses when the row becomes current.
 * A click hides the window, emits the registration, then closes it as accepted.
 */
#include "current_vehicles_window.h"

#include "db/database.h"
#include "db/sql_query.h"
#include "open_vehicle_list.h"
#include "ticket_pictures.h"
#include "ui/picture_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

namespace {

// Rows tall enough to touch, text large enough to read at arm's length.
constexpr int RowHeight = 24;
constexpr int TextPixels = 20;

} // namespace

TfmCurrentVehicles::TfmCurrentVehicles(Database& database, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_database(database),
      // A query of its own, so the ticket window's shared ticket query keeps its rows.
      m_query(std::make_unique<SqlQuery>(database.connectionName(),
                                         QStringLiteral("qrCurrentVehicles")))
{
    setObjectName(QStringLiteral("fmCurrentVehicles"));
    setWindowTitle(QStringLiteral("Current Vehicles"));
    m_lbCurrentVehicles = new QListWidget(this);
    m_lbCurrentVehicles->setObjectName(QStringLiteral("lbCurrentVehicles"));
    QFont large = m_lbCurrentVehicles->font();
    large.setPixelSize(TextPixels);
    large.setBold(true);
    m_lbCurrentVehicles->setFont(large);
    m_lbCurrentVehicles->setUniformItemSizes(true);
    m_pictures = new PictureView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbCurrentVehicles);
    layout->addWidget(m_pictures);
    resize(360, 640);
    // Centres the 360 by 640 window in the screen's available area; with no primary screen it
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    connect(m_lbCurrentVehicles, &QListWidget::itemClicked, this,
            &TfmCurrentVehicles::lbCurrentVehiclesClick);
    // Only the current row's pictures are read, when it becomes current.
    connect(m_lbCurrentVehicles, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) {
                // A cleared list reports no current item, so an empty ticket number is passed
                // then.
                ShowTicketPictures(*m_pictures, m_database,
                                   current ? current->data(Qt::UserRole).toString() : QString());
            });
    FormCreate();
}

TfmCurrentVehicles::~TfmCurrentVehicles() = default;

void TfmCurrentVehicles::FormCreate()
{
    RefreshCurrentVehiclesForm();
}

void TfmCurrentVehicles::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both when the window gains focus and when it loses it; only gaining
    // it refreshes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

void TfmCurrentVehicles::FormActivate()
{
    // Emitted before the refresh, so connected slots run before the list is read again.
    emit activated();
    RefreshCurrentVehiclesForm();
}

void TfmCurrentVehicles::RefreshCurrentVehiclesForm()
{
    // Clearing first keeps rows from piling up over repeated activations.
    m_lbCurrentVehicles->clear();
    for (const OpenVehicle& vehicle : OpenVehicles(*m_query)) {
        auto* item = new QListWidgetItem(vehicle.rego, m_lbCurrentVehicles);
        item->setData(Qt::UserRole, vehicle.ticketNo);
        item->setSizeHint(QSize(0, RowHeight));
    }
}

void TfmCurrentVehicles::lbCurrentVehiclesClick(QListWidgetItem* item)
{
    if (item == nullptr) {
        return;
    }
    const QString rego = item->text();
    // Hidden before the signal, so slots run with the window out of view; done() then ends exec
    // with Accepted.
    hide();
    emit vehicleChosen(rego);
    done(QDialog::Accepted);
}

} // namespace kv
