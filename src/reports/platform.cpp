/*
 * Holds the installed platform in a function-local static pointer that CurrentPlatform reads, with
 * a desktop platform when it is null; each InstalledPlatform puts back the one it replaced, so
 * installs must end in reverse order.
 */
#include "platform.h"

#include "desktop_platform.h"

namespace kv {

namespace {

Platform*& installed()
{
    static Platform* platform = nullptr;
    return platform;
}

// The parts lower layers read go with the whole.
void install(Platform* platform)
{
    installed() = platform;
    InstallPresenter(platform);
    InstallClock(platform);
}

} // namespace

Platform& CurrentPlatform()
{
    static DesktopPlatform desktop;
    Platform* platform = installed();
    return platform != nullptr ? *platform : desktop;
}

InstalledPlatform::InstalledPlatform(Platform& platform) : m_previous(installed())
{
    install(&platform);
}

InstalledPlatform::~InstalledPlatform()
{
    install(m_previous);
}

} // namespace kv
