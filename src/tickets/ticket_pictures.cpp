/*
 * Turns a ticket's stored pictures into captioned images for the picture view, and fills the view
 * for one ticket number. ShowTicketPictures reads through a PictureStore built on the database. A
 * blank number, no pictures, found pictures or a read error each end in a single call on the view.
 */
#include "ticket_pictures.h"

#include "core/errors.h"
#include "db/picture_store.h"

namespace kv {

std::vector<ShownPicture> ShownPicturesOf(const std::vector<Picture>& pictures)
{
    std::vector<ShownPicture> shown;
    shown.reserve(pictures.size());
    for (const Picture& picture : pictures) {
        // The caption shows the scale number and the time taken, converted to local time as
        // day/month/year with seconds.
        shown.push_back({picture.jpeg, QStringLiteral("Scale %1, %2")
                                           .arg(picture.scaleNumber)
                                           .arg(picture.taken.toLocalTime().toString(
                                               QStringLiteral("dd/MM/yyyy hh:mm:ss")))});
    }
    return shown;
}

void ShowTicketPictures(PictureView& view, Database& database, const QString& ticketNo)
{
    // A number of spaces only counts as blank, so the view is cleared without a database read.
    if (ticketNo.trimmed().isEmpty()) {
        view.showText(QString());
        return;
    }
    try {
        const std::vector<Picture> pictures = PictureStore(database).ofTicket(ticketNo);
        if (pictures.empty()) {
            view.showText(QStringLiteral("Ticket %1: no pictures").arg(ticketNo));
            return;
        }
        view.showPictures(QStringLiteral("Ticket %1").arg(ticketNo), ShownPicturesOf(pictures));
    } catch (const std::exception& error) {
        view.showText(QStringLiteral("The pictures of ticket %1 could not be read: %2")
                          .arg(ticketNo, ExceptionText(error)));
    }
}

} // namespace kv
