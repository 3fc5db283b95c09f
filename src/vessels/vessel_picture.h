#pragma once

#include <QImage>

namespace kv {

// The picture of one vessel, 162 x 389: a silo on legs whose sight tube is
// the fill area of VesselLevel, drawn empty (silver).
QImage VesselPicture();

} // namespace kv
