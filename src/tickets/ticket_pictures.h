#pragma once

#include "ui/picture_view.h"

#include <QString>
#include <vector>

namespace kv {

class Database;
struct Picture;

// The stored pictures as the picture view shows them, each captioned with its
// scale and the local time it was taken.
std::vector<ShownPicture> ShownPicturesOf(const std::vector<Picture>& pictures);

// Reads the pictures of one ticket into the view; an empty number clears it,
// and a read that fails shows why in the view's title.
void ShowTicketPictures(PictureView& view, Database& database, const QString& ticketNo);

} // namespace kv
