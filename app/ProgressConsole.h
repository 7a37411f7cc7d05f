#pragma once

// Makes the console that shows the progress lines ready for the program's run. On Windows it
// shows UTF-8; a console of the program's own (a double click started it) lets no click hold
// up the program; a console shared with a command prompt gets its code page back when the
// program ends, also by Ctrl+C. Elsewhere the terminal needs nothing.
void prepare_progress_console();
