#pragma once

namespace platform {

// Whether this program runs as the superuser, who installs software without sudo.
bool runsAsSuperuser();

} // namespace platform
