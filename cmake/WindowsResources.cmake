# What Windows shows of Quorlen's programs and of its installer: the icon, the product's name
# and version (project()), a description in Chinese and the maker's name, in each program's
# properties in Explorer, in the taskbar and in the list of installed programs.
set(QUORLEN_MAKER "Quorlen")

# The version in the four numbers that Windows' version information holds.
set(numbers "")
foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
        list(APPEND numbers 0)
    else()
        list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
endforeach()
string(JOIN "," QUORLEN_VERSION_NUMBERS ${numbers})
string(JOIN "." QUORLEN_VERSION_DOTTED ${numbers})
unset(numbers)

if(WIN32)
    # scripts/windows-build gives the installer the same version and maker.
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/installer-version.nsh.in
        ${CMAKE_BINARY_DIR}/installer-version.nsh @ONLY)
endif()

# Gives a program of the Windows build its icon and version information.
# Usage: quorlen_windows_resource(<target> <description in Chinese>)
function(quorlen_windows_resource target description)
    if(NOT WIN32)
        return()
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    set(QUORLEN_FILE_NAME ${name}.exe)
    set(QUORLEN_DESCRIPTION "${description}")
    set(QUORLEN_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/quorlen.ico)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
        ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
endfunction()
