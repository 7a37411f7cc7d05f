# Qt's base modules, cross-compiled by Qt's own configure and make.
build_qtbase() {
    local prefix=$1 spec=$2 source build jobs
    jobs=$(nproc)
    source=$(fetch_source "$spec")
    build=$cache/build/$(basename "$prefix")
    rm -rf "$build" && mkdir -p "$build"
    # Core, Gui, Widgets and Test, the windows and the offscreen platform plugins, and
    # nothing the program does not use: on two shared cores every module left out counts,
    # and -O1 compiles markedly faster than Qt's -O2 and -O3 for a window of a few widgets.
    cd "$build"
    # configure builds qmake with a plain make; this makes that use every core too
    MAKEFLAGS=-j$jobs logged nice -n 19 "$source/configure" -prefix "$prefix" -release -opensource \
        -confirm-license -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
        -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -qt-zlib -qt-pcre \
        -qt-libpng -no-libjpeg -qt-freetype -no-harfbuzz -no-fontconfig \
        -no-feature-tabletevent -no-feature-sql -no-feature-network -no-feature-xml \
        -no-feature-concurrent -no-feature-printer -no-feature-vulkan -no-feature-direct2d \
        -no-feature-big_codecs -no-feature-statemachine -no-feature-sharedmemory \
        -no-feature-systemsemaphore -no-feature-textodfwriter -no-feature-pdf -no-feature-movie \
        -no-feature-textmarkdownreader -no-feature-textmarkdownwriter \
        -no-feature-systemtrayicon -no-feature-sessionmanager -no-feature-graphicsview \
        -no-feature-mdiarea -no-feature-calendarwidget -no-feature-undoview \
        -no-feature-undogroup -no-feature-undostack -no-feature-undocommand -no-feature-wizard \
        -no-feature-colordialog -no-feature-fontdialog -no-feature-dockwidget \
        -no-feature-toolbox -no-feature-columnview -no-feature-keysequenceedit \
        -no-feature-fontcombobox -no-feature-dial -no-feature-lcdnumber \
        -no-feature-splashscreen -silent \
        QMAKE_CFLAGS_OPTIMIZE=-O1 QMAKE_CFLAGS_OPTIMIZE_FULL=-O1
    # Build first, then install: Qt's install targets do not order the modules, so a parallel
    # "make install" on an unbuilt tree links QtCore before its bundled PCRE2 exists.
    logged nice -n 19 make -j "$jobs"
    logged nice -n 19 make install
    cd - >/dev/null
    rm -rf "$build"
}
