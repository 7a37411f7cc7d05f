#pragma once

#include "HttpClient.h"

// The two header fields every fetch of the course site carries: the site answers as it
// would a desktop browser.
const HeaderFields &browser_header_fields();
