# Where the program finds the course site's addresses.
quorlen_add_core_test(site_settings_test SiteSettingsTest.cpp LIBS quorlen_core)
target_compile_definitions(site_settings_test PRIVATE
    DEFAULT_COURSE_SITE_BASE="${QUORLEN_DEFAULT_COURSE_SITE_BASE}"
    DEFAULT_VIDEO_SERVICE_BASE="${QUORLEN_DEFAULT_VIDEO_SERVICE_BASE}"
    PACKED_INI_FILE="${PROJECT_SOURCE_DIR}/packaging/quorlen.ini")
