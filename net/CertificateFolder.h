#pragma once

#include <curl/curl.h>

// Where a transfer finds the certificates it checks a server's against. A libcurl built with
// both a bundle file and a folder of the system's certificates (Debian's is) reads the
// whole bundle, some 140 certificates, at the start of a run's first secure connection: 30
// to 75 ms on the thread that runs the transfers, which is the window's. The folder holds
// each certificate under the hash of its name, so OpenSSL reads only those that a server's
// chain names, in a few milliseconds. This leaves the bundle out where such a folder is
// there; elsewhere (Windows' own store, a libcurl with a bundle alone) it changes nothing.
void use_certificate_folder(CURL *easy);
