#pragma once

#include <QString>

class AddinRegistrar;

// Registration of the Outlook add-in library with the desktop.
namespace modStartApi {

// Run the library's register or unregister entry point on a thread of its own
// and wait for it at most the registrar's wait limit (ten seconds). True when
// the entry point ended in time, whatever it returned; a missing library or
// entry point is a failure.
bool RegisterDll(AddinRegistrar &registrar, const QString &path);
bool UnregisterDll(AddinRegistrar &registrar, const QString &path);

} // namespace modStartApi
