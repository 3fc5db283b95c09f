/*
 * A dialog that shows four vessel pictures at a time: vessels 1 to 4, or 5 to 8 when chosen from
 * its menu. Each picture is a QImage kept in m_pictures and painted on directly, and
 * refreshPicture must follow every change before the label shows it. Showing a set means
 * ClearTubes and then ShowVessels. VesselStock gives each vessel's stock, VesselLevel turns it
 * into a fill, and DrawLevel paints that fill, writes the figure and adds any problem to the
 * notes.
 */
#include "view_vessels_window.h"

#include "config/settings.h"
#include "vessel_level.h"
#include "vessel_picture.h"
#include "vessel_stock.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>

namespace kv {

namespace {

constexpr int PictureX[4] = {6, 168, 329, 485};
constexpr int PictureY = 50;
constexpr int PictureWidth = 162;
constexpr int PictureHeight = 389;
constexpr int NotesHeight = 72;

} // namespace

TfmViewVessels::TfmViewVessels(Database& database, QWidget* parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("fmViewVessels"));
    setWindowTitle(QStringLiteral("VESSELS 1 to 4"));
    // The width is 485 + 162 + 6 = 653 and the height is 50 + 389 + 74 + 72 = 585, which leaves
    // room for the pictures, the figures and the notes.
    setFixedSize(PictureX[3] + PictureWidth + 6, PictureY + PictureHeight + 74 + NotesHeight);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* selection = menu->addMenu(QStringLiteral("&Vessel Selection"));
    selection->setObjectName(QStringLiteral("VesselSelection1"));
    QAction* first = selection->addAction(QStringLiteral("Vessels &1 to 4"));
    first->setObjectName(QStringLiteral("Silos1to41"));
    connect(first, &QAction::triggered, this, &TfmViewVessels::Silos1to41Click);
    QAction* second = selection->addAction(QStringLiteral("Vessels &5 to 8"));
    second->setObjectName(QStringLiteral("Silos5to81"));
    connect(second, &QAction::triggered, this, &TfmViewVessels::Silos5to81Click);
    menu->setGeometry(0, 0, width(), menu->sizeHint().height());

    const char* nameLabels[4] = {"laSilo1Name", "laSilo2NAme", "laSilo3Name", "laSilo4Name"};
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(15);
    nameFont.setBold(true);
    // The figures start 8 pixels under the pictures, at 447: the caption sits there, the weight
    // fields at 473 and the notes at 503.
    const int figureTop = PictureY + PictureHeight + 8;
    for (int i = 0; i < 4; ++i) {
        m_pictures[i] = VesselPicture();
        m_names[i] = new QLabel(this);
        m_names[i]->setObjectName(QLatin1String(nameLabels[i]));
        m_names[i]->setAlignment(Qt::AlignCenter);
        m_names[i]->setFont(nameFont);
        m_names[i]->setGeometry(PictureX[i], PictureY - 22, PictureWidth, 20);
        m_images[i] = new QLabel(this);
        m_images[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        m_images[i]->setGeometry(PictureX[i], PictureY, PictureWidth, PictureHeight);
        m_weights[i] = new QLineEdit(this);
        m_weights[i]->setObjectName(QStringLiteral("EBWeight%1").arg(i + 1));
        m_weights[i]->setReadOnly(true);
        m_weights[i]->setAlignment(Qt::AlignRight);
        m_weights[i]->setGeometry(PictureX[i] + 31, figureTop + 26, 100, 24);
        refreshPicture(i);
    }
    auto* caption = new QLabel(QStringLiteral("Capacity:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(PictureX[0] + 31, figureTop, 100, 22);
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("laVesselNotes"));
    m_notes->setWordWrap(true);
    m_notes->setGeometry(PictureX[0], figureTop + 56, width() - 2 * PictureX[0], NotesHeight);
}

TfmViewVessels::~TfmViewVessels() = default;

QAction* TfmViewVessels::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void TfmViewVessels::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads vessels 1 to 4; showing the dialog again keeps whichever set is
    // already on screen.
    if (!m_activated) {
        m_activated = true;
        setWindowTitle(QStringLiteral("VESSELS 1 to 4"));
        ShowVessels(1);
    }
}

void TfmViewVessels::Silos1to41Click()
{
    // ShowVessels draws over the pictures as they are and skips vessels without a stock, so the
    // tubes must be emptied first or the other set's fills would stay.
    ClearTubes();
    setWindowTitle(QStringLiteral("VESSELS 1 to 4"));
    ShowVessels(1);
}

void TfmViewVessels::Silos5to81Click()
{
    ClearTubes();
    setWindowTitle(QStringLiteral("VESSELS 5 to 8"));
    ShowVessels(5);
}

void TfmViewVessels::ShowVessels(int first)
{
    m_notes->clear();
    // All four names are set before any stock is read, so they show even if a stock lookup throws.
    for (int i = 0; i < 4; ++i) {
        m_names[i]->setText(Settings.VesselProduct[first + i]);
    }
    for (int i = 0; i < 4; ++i) {
        const int vessel = first + i;
        // With no stock there is no DrawLevel call, so the tube stays silver and the figure stays
        // empty. A stock that is not a number throws ConversionError out of this loop, and the
        // vessels after it are not drawn.
        if (const std::optional<double> stock =
                VesselStock(m_database, Settings.VesselProduct[vessel])) {
            DrawLevel(vessel, *stock);
        }
    }
}

void TfmViewVessels::DrawLevel(int vessel, double stock)
{
    const VesselLevel level = VesselLevel::of(stock, Settings.VesselCapacity[vessel]);
    if (!level.problem.isEmpty()) {
        const QString note =
            QStringLiteral("Vessel %1: %2; no level is drawn.").arg(vessel).arg(level.problem);
        m_notes->setText(m_notes->text().isEmpty() ? note
                                                   : m_notes->text() + QLatin1Char('\n') + note);
    }
    // With a bad capacity, drawn is still true and top is TubeBottom, so the fill has zero height:
    // no blue is painted, but the figure is shown.
    if (!level.drawn) {
        return;
    }
    // Vessel 5 maps to index 0 and vessel 8 to index 3.
    const int index = (vessel - 1) % 4;
    QPainter painter(&m_pictures[index]);
    painter.fillRect(VesselLevel::fillRect(level.top), VesselLevel::fillColor());
    // The painter is ended before the pixmap is made, so all of its painting is in the image.
    painter.end();
    refreshPicture(index);
    m_weights[index]->setText(level.figure);
}

void TfmViewVessels::ClearTubes()
{
    for (int i = 0; i < 4; ++i) {
        QPainter painter(&m_pictures[i]);
        painter.fillRect(VesselLevel::tubeRect(), VesselLevel::emptyColor());
        painter.end();
        refreshPicture(i);
        m_weights[i]->clear();
    }
}

void TfmViewVessels::refreshPicture(int index)
{
    m_images[index]->setPixmap(QPixmap::fromImage(m_pictures[index]));
}

} // namespace kv
