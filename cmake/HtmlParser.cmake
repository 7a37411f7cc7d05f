# The HTML parser: gumbo as Debian's ruby-nokogiri source keeps it, built by scripts/parser-part
# (for Windows by scripts/windows-parts) into a folder named after its recipe; configure with
# -DCMAKE_PREFIX_PATH=<that folder>. It is looked up anew at every configure, so that a
# rebuilt parser is never missed; only a folder that holds the parser's own pkg-config file
# (quorlen-html-parser.pc) is taken, so that no other gumbo on the machine is.
find_library(html_parser_library NAMES libgumbo.a gumbo NO_CACHE)
cmake_path(GET html_parser_library PARENT_PATH html_parser_lib_dir)
if(NOT EXISTS "${html_parser_lib_dir}/pkgconfig/quorlen-html-parser.pc")
    message(FATAL_ERROR "The HTML parser is missing: configure with "
        "-DCMAKE_PREFIX_PATH=<the folder that scripts/parser-part prints>")
endif()
cmake_path(GET html_parser_lib_dir PARENT_PATH QUORLEN_HTML_PARSER_DIR)
add_library(quorlen_html_parser STATIC IMPORTED)
set_target_properties(quorlen_html_parser PROPERTIES
    IMPORTED_LOCATION "${html_parser_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUORLEN_HTML_PARSER_DIR}/include")
