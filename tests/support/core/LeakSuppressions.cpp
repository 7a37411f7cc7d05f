// Qt keeps a few allocations of its platform plugin and fonts until the process ends;
// the sanitizer build should report the program's leaks, not those.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5Gui.so\n"
           "leak:libQt5Core.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libqxcb.so\n"
           "leak:libQt5XcbQpa.so\n"
           "leak:libfontconfig.so\n"
           // The xcb platform talks to the session bus, whose library keeps a buffer.
           "leak:libdbus-1.so\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
