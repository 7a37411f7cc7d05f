#pragma once

#include <QString>

// Why a video's download starts over from its first byte, in a parent's words: the same for
// a video fetched whole and one fetched in pieces.

// The server's file is not the version the partial file holds.
QString server_file_changed_reason();
// Another program changed the partial file while it was being written.
QString partial_file_changed_reason();
