// How a window finds its services. The program's wiring (client/app) installs the program's
// implementation of every interface before the first window is made; a test installs its own
// object in the same slot (setInstance, Install). A window that finds none installed is a part left
// out of the program: it stops the process with a fatal line naming the interface (in the
// program's log and on the standard error) instead of going on with answers nobody gave.
#pragma once

// Never returns.
[[noreturn]] void MissingServices(const char* interfaceName);

// The installed services, else the fatal stop above.
template <typename Services>
Services& InstalledServices(Services* installed, const char* interfaceName)
{
    if (!installed)
        MissingServices(interfaceName);
    return *installed;
}
