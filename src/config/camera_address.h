#pragma once

#include <QString>

namespace kv {

// A camera's address as a line, an event or a window may show it: scheme,
// host, port and path; never the user, password or query, which may carry
// the camera's credentials.
QString CameraAddressForDisplay(const QString& url);

// The address the settings window's box shows: the stored one with its
// password left out (the user stays, to be edited).
QString CameraAddressForEditing(const QString& storedUrl);

// The address to store from the box and the password box: a password typed
// in its box replaces the one stored; an empty password box keeps the stored
// password while the user stays the same. A password typed into the address
// itself is taken as typed.
QString CameraAddressToStore(const QString& typedUrl, const QString& typedPassword,
                             const QString& storedUrl);

// An address setting's value for a change log: without its password, and
// "(changed)" for a text that cannot be read as an address.
QString WithoutAddressPassword(const QString& text);

} // namespace kv
