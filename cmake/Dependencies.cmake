# Finding the libraries the build links, the same way on every toolchain.
#
#   pb_find_dependency(<name>
#       [CONFIG <package>] [MODULE <package>]      a CMake package, then a Find<package>.cmake
#       [TARGETS <target>...]                      the targets either may define, the first wins
#       [PKGCONFIG <module>...]                    pkg-config, where there is one
#       [PKGCONFIG_FIRST]                          pkg-config before the package, where it is usable
#       [HEADER <file> [HEADER_SUFFIXES <dir>...] LIBRARY <name>...]   a plain prefix
#       [HINT <text>])                             what to install when nothing is found
#
# Each way is tried in that order and the first that finds the library wins: a device build
# gets its libraries as CMake packages (a prefab, or the install of a source build), a Debian
# machine as CMake packages or pkg-config modules, and a prefix that holds only headers and
# libraries (CMAKE_PREFIX_PATH, or the NDK's sysroot) is searched last. Whatever was found is
# then called pb::<name>. A library not found is added to PB_MISSING_DEPENDENCIES (with the
# hint), for the caller to report. PKGCONFIG_FIRST is for a package that cannot be loaded on
# some systems (one naming files that are packaged apart): where pkg-config is not usable (a
# device build) the package is still tried.

find_package(PkgConfig QUIET)

function(_pb_first_target out)
  foreach(target ${ARGN})
    if(TARGET ${target})
      set(${out} ${target} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(pb_find_dependency name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PKGCONFIG_FIRST" "CONFIG;MODULE;HEADER;HINT"
                        "TARGETS;PKGCONFIG;HEADER_SUFFIXES;LIBRARY")
  if(TARGET pb::${name})
    return()
  endif()
  # A cross build asks pkg-config only when it is pointed at the target's .pc files: otherwise
  # its answers describe the build machine.
  set(pkgconfig_usable ${PKG_CONFIG_FOUND})
  if(CMAKE_CROSSCOMPILING AND NOT DEFINED ENV{PKG_CONFIG_LIBDIR} AND NOT DEFINED ENV{PKG_CONFIG_SYSROOT_DIR})
    set(pkgconfig_usable FALSE)
  endif()
  set(ways CONFIG MODULE PKGCONFIG)
  if(arg_PKGCONFIG_FIRST)
    set(ways PKGCONFIG CONFIG MODULE)
  endif()

  set(found "")
  set(how "")
  foreach(way ${ways})
    if(found OR NOT arg_${way})
      continue()
    endif()
    if(way STREQUAL "PKGCONFIG")
      if(pkgconfig_usable)
        pkg_check_modules(PB_PC_${name} QUIET IMPORTED_TARGET GLOBAL ${arg_PKGCONFIG})
        if(PB_PC_${name}_FOUND)
          set(found PkgConfig::PB_PC_${name})
          set(how "pkg-config ${arg_PKGCONFIG}")
        endif()
      endif()
      continue()
    endif()
    set(package ${arg_${way}})
    find_package(${package} ${way} QUIET)
    if(${package}_FOUND)
      _pb_first_target(found ${arg_TARGETS})
      if(found)
        set(how "${way} package ${package} (${found})")
      endif()
    endif()
  endforeach()

  if(NOT found AND arg_HEADER AND arg_LIBRARY)
    find_path(PB_${name}_INCLUDE_DIR ${arg_HEADER} PATH_SUFFIXES ${arg_HEADER_SUFFIXES})
    find_library(PB_${name}_LIBRARY NAMES ${arg_LIBRARY})
    if(PB_${name}_INCLUDE_DIR AND PB_${name}_LIBRARY)
      add_library(pb_${name}_prefix UNKNOWN IMPORTED GLOBAL)
      set_target_properties(pb_${name}_prefix PROPERTIES IMPORTED_LOCATION "${PB_${name}_LIBRARY}"
                            INTERFACE_INCLUDE_DIRECTORIES "${PB_${name}_INCLUDE_DIR}")
      set(found pb_${name}_prefix)
      set(how "${PB_${name}_LIBRARY}")
    endif()
  endif()

  if(NOT found)
    set(missing "${name}")
    if(arg_HINT)
      string(APPEND missing " (${arg_HINT})")
    endif()
    set(PB_MISSING_DEPENDENCIES ${PB_MISSING_DEPENDENCIES} "${missing}" PARENT_SCOPE)
    message(STATUS "${name}: not found")
    return()
  endif()
  add_library(pb::${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(pb::${name} INTERFACE ${found})
  message(STATUS "${name}: ${how}")
endfunction()

# pb_system_library(<name>): a library every system of the target has (the NDK's EGL, GLESv2,
# log), linked by name, as pb::<name>.
function(pb_system_library name)
  if(NOT TARGET pb::${name})
    add_library(pb::${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(pb::${name} INTERFACE ${name})
  endif()
endfunction()
