# The libraries as an installed package: headers under include/kovtools/,
# static libraries named so that they cannot clash in a system lib folder, a
# CMake package (find_package(kovtools)) and pkg-config files. Everything here
# is install component Development, apart from the programs, their man pages
# and the font, so `cmake --install <build> --component Development` installs
# the package alone.
#
# kov_install_library(<target> DIRECTORY <dir> OUTPUT_NAME <name>
#                     [EXPORT <set>] HEADERS <public headers...>)
#   Installs the target's archive as lib<name>.a into the export set (default
#   kovtoolsTargets) and the listed headers of <dir>/ into
#   include/kovtools/<dir>/. The in-tree target keeps its name; its include
#   folder is the source tree in the build and <prefix>/include once
#   installed, and kovtools::<target> names it in the tree as it does for a
#   consumer of the package.
#   The target requires C++20 of whoever compiles against it (its headers use
#   std::span and other C++20 library parts), so a consumer at the
#   compiler's default standard is raised to it.
# kov_install_pkgconfig(<target> DESCRIPTION <text> [REQUIRES_PRIVATE <pkgs...>]
#                       [LIBS_PRIVATE <flags...>])
#   Installs lib/pkgconfig/kovtools-<target>.pc for the installed library.
# kov_install_package()
#   Installs the config, version and targets files; called once every library
#   is declared.

include(CMakePackageConfigHelpers)

set(KOV_PACKAGE_COMPONENT Development)
set(KOV_PACKAGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kovtools)

function(kov_install_library target)
    cmake_parse_arguments(ARG "" "DIRECTORY;OUTPUT_NAME;EXPORT" "HEADERS" ${ARGN})
    if(NOT ARG_EXPORT)
        set(ARG_EXPORT kovtoolsTargets)
    endif()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME} EXPORT_NAME ${target})
    add_library(kovtools::${target} ALIAS ${target})
    install(TARGETS ${target} EXPORT ${ARG_EXPORT}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${KOV_PACKAGE_COMPONENT})
    list(TRANSFORM ARG_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/${ARG_DIRECTORY}/)
    install(FILES ${ARG_HEADERS}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kovtools/${ARG_DIRECTORY}
            COMPONENT ${KOV_PACKAGE_COMPONENT})
    # The programs install with `make install`: every installed library is
    # built by then, so that the install never misses an archive.
    add_dependencies(programs ${target})
endfunction()

# The .pc file names its prefix, which is known only when the install runs
# (`cmake --install --prefix` chooses it then): the template is filled in
# twice, at configure time with everything but the prefix and at install time
# with the prefix.
function(kov_install_pkgconfig target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "REQUIRES_PRIVATE;LIBS_PRIVATE" ${ARGN})
    set(KOV_PC_NAME kovtools-${target})
    set(KOV_PC_DESCRIPTION "${ARG_DESCRIPTION}")
    get_target_property(KOV_PC_LIBRARY ${target} OUTPUT_NAME)
    list(JOIN ARG_REQUIRES_PRIVATE " " KOV_PC_REQUIRES_PRIVATE)
    list(JOIN ARG_LIBS_PRIVATE " " KOV_PC_LIBS_PRIVATE)
    foreach(dir LIBDIR INCLUDEDIR)
        if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
            set(KOV_PC_${dir} "${CMAKE_INSTALL_${dir}}")
        else()
            set(KOV_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
        endif()
    endforeach()
    set(KOV_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")  # left for the install-time pass
    set(template ${PROJECT_BINARY_DIR}/pkgconfig/${KOV_PC_NAME}.pc.in)
    set(installed ${PROJECT_BINARY_DIR}/pkgconfig/install/${KOV_PC_NAME}.pc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/kovtools.pc.in ${template} @ONLY)
    install(CODE "configure_file(\"${template}\" \"${installed}\" @ONLY)"
            COMPONENT ${KOV_PACKAGE_COMPONENT})
    install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
            COMPONENT ${KOV_PACKAGE_COMPONENT})
endfunction()

function(kov_install_package)
    install(EXPORT kovtoolsTargets NAMESPACE kovtools:: FILE kovtoolsTargets.cmake
            DESTINATION ${KOV_PACKAGE_CMAKE_DIR} COMPONENT ${KOV_PACKAGE_COMPONENT})
    install(EXPORT kovtoolsLapackTargets NAMESPACE kovtools:: FILE kovtoolsLapackTargets.cmake
            DESTINATION ${KOV_PACKAGE_CMAKE_DIR} COMPONENT ${KOV_PACKAGE_COMPONENT})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kovtoolsConfig.cmake.in
                                  ${PROJECT_BINARY_DIR}/kovtoolsConfig.cmake
                                  INSTALL_DESTINATION ${KOV_PACKAGE_CMAKE_DIR})
    # Before 1.0 a minor release may change the interface, so a consumer that
    # asks for 0.1 accepts 0.1.x only; SameMajorVersion would let 0.2 stand in
    # for 0.1 (both major 0).
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/kovtoolsConfigVersion.cmake
                                     COMPATIBILITY SameMinorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/kovtoolsConfig.cmake
                  ${PROJECT_BINARY_DIR}/kovtoolsConfigVersion.cmake
            DESTINATION ${KOV_PACKAGE_CMAKE_DIR} COMPONENT ${KOV_PACKAGE_COMPONENT})
endfunction()
