#pragma once

#include <curl/curl.h>

class QString;

// Where a transfer finds the certificates it checks a server's against. A libcurl built with
// both a bundle file and a folder of the system's certificates (Debian's is) reads the
// whole bundle, some 140 certificates, at the start of a run's first secure connection: 30
// to 75 ms on the thread that runs the transfers, which is the window's. The folder holds
// each certificate under the hash of its name, so OpenSSL reads only those that a server's
// chain names, in a few milliseconds. This leaves the bundle out where such a folder is
// there; elsewhere (Windows' own store, a libcurl with a bundle alone) it changes nothing.
void use_certificate_folder(CURL *easy);

// Whether a libcurl built with this bundle and this folder (either may be none) is better
// left to the folder: it has a bundle to leave out, and the folder holds certificates under
// their hashes ("5ad8a5d6.0"), as update-ca-certificates keeps it; without those names
// OpenSSL could find nothing in it.
bool certificate_folder_usable(const char *bundle, const QString &folder);
