# Qt's own texts in Chinese: qtbase_zh_CN.qm as Debian compiles it with lrelease from its
# source of Qt's translations, taken from Debian's package of them (the .qm files are the same
# on every system).
build_qt_translations() {
    local prefix=$1 spec=$2 unpacked=$cache/build/qt_translations
    rm -rf "$unpacked" && mkdir -p "$unpacked" "$prefix/translations"
    (cd "$unpacked" && logged apt-get -qq download "$spec")
    logged dpkg-deb -x "$unpacked"/*.deb "$unpacked"
    cp "$unpacked/usr/share/qt5/translations/qtbase_zh_CN.qm" "$prefix/translations/"
    rm -rf "$unpacked"
}
