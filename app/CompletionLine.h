#pragma once

#include <QString>

// The console line that ends every download run. The program is built in two variants
// that differ only in this line; each variant's library defines it.
QString completion_line();
