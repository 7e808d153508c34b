# PAPPL, built from Debian 12's pappl 1.3.1 source with our patches
# (third_party/pappl/patches) and linked statically into zep-printer-app:
# no other program loads it, and the system's libpappl1 is not needed.
#
# ZEP_PAPPL_SOURCE names the source: the upstream tarball or an unpacked
# tree (for packagers and offline builds). Left empty, the tarball is taken
# from scripts/fetch-pappl's cache, fetched there first when missing.
# The tarball's checksum is pinned in third_party/pappl/pappl.sha256.
include(ExternalProject)

set(ZEP_PAPPL_SOURCE "" CACHE STRING
    "PAPPL 1.3.1 source: its tarball or an unpacked tree")
option(ZEP_PAPPL_PATCHES "Apply our patches to PAPPL" ON)

file(READ ${PROJECT_SOURCE_DIR}/third_party/pappl/pappl.sha256 pin)
string(REGEX MATCH "^[0-9a-f]+" ZEP_PAPPL_SHA256 "${pin}")
string(REGEX MATCH "[^ \n]+\n?$" ZEP_PAPPL_TARBALL "${pin}")
string(STRIP "${ZEP_PAPPL_TARBALL}" ZEP_PAPPL_TARBALL)

function(zep_find_pappl_source out)
  if(ZEP_PAPPL_SOURCE)
    set(${out} ${ZEP_PAPPL_SOURCE} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-pappl
                  OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_VARIABLE why RESULT_VARIABLE failed)
  if(failed)
    message(STATUS "Cannot fetch PAPPL's source: ${why}")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} ${tarball} PARENT_SCOPE)
  endif()
endfunction()

set(ZEP_PAPPL_FOUND OFF)
if(NOT WIN32)
  enable_language(C)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    # What PAPPL's configure finds and its library calls (libcups is
    # found for the whole build).
    pkg_check_modules(PAPPL_DEPS IMPORTED_TARGET avahi-client gnutls
                      libusb-1.0 libjpeg libpng zlib)
  endif()
  find_library(ZEP_PAM_LIBRARY pam)
  if(PAPPL_DEPS_FOUND AND ZEP_PAM_LIBRARY)
    zep_find_pappl_source(source)
  endif()
  if(source)
    set(ZEP_PAPPL_FOUND ON)
  endif()
endif()

if(ZEP_PAPPL_FOUND)
  if(IS_DIRECTORY ${source})
    set(download DOWNLOAD_COMMAND ${CMAKE_COMMAND} -E copy_directory
                 ${source} <SOURCE_DIR>)
  else()
    set(download URL ${source} URL_HASH SHA256=${ZEP_PAPPL_SHA256})
  endif()
  set(patch_command "")
  set(patches "")
  if(ZEP_PAPPL_PATCHES)
    file(GLOB patches CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/third_party/pappl/patches/*.patch)
    list(SORT patches)
    foreach(patch ${patches})
      list(APPEND patch_command COMMAND patch -p1 --forward --batch -i ${patch})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})
  endif()
  # The sanitizers reach into PAPPL too: its locks and buffers are where
  # the printer application's threads meet.
  set(pappl_cflags "-g")
  if(ZEP_SANITIZE)
    string(APPEND pappl_cflags " -fsanitize=address,undefined -fno-omit-frame-pointer")
  elseif(ZEP_TSAN)
    string(APPEND pappl_cflags " -fsanitize=thread -fno-omit-frame-pointer")
  endif()
  # A source tree of its own for each set of patches and flags, so that a
  # changed patch is applied to a fresh copy.
  set(recipe "${source}\n${pappl_cflags}")
  foreach(patch ${patches})
    file(SHA256 ${patch} sum)
    string(APPEND recipe "\n${sum}")
  endforeach()
  string(SHA256 recipe "${recipe}")
  string(SUBSTRING ${recipe} 0 12 recipe)
  set(pappl_dir ${PROJECT_BINARY_DIR}/pappl-${recipe})
  ExternalProject_Add(pappl_build
    PREFIX ${pappl_dir}
    SOURCE_DIR ${pappl_dir}/source
    ${download}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    PATCH_COMMAND ${CMAKE_COMMAND} -E true ${patch_command}
    CONFIGURE_COMMAND <SOURCE_DIR>/configure --disable-shared
                      --with-dnssd=avahi --with-tls=gnutls
                      CC=${CMAKE_C_COMPILER} "CFLAGS=${pappl_cflags}"
    BUILD_COMMAND make -C <SOURCE_DIR>/pappl libpappl.a
    BUILD_IN_SOURCE ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${pappl_dir}/source/pappl/libpappl.a
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
  file(MAKE_DIRECTORY ${pappl_dir}/source)
  set(ZEP_PAPPL_SOURCE_DIR ${pappl_dir}/source)
  add_library(zep_pappl STATIC IMPORTED GLOBAL)
  set_target_properties(zep_pappl PROPERTIES
    IMPORTED_LOCATION ${pappl_dir}/source/pappl/libpappl.a
    INTERFACE_INCLUDE_DIRECTORIES ${pappl_dir}/source)
  find_package(Threads REQUIRED)
  target_link_libraries(zep_pappl INTERFACE PkgConfig::PAPPL_DEPS Cups::Cups
                        ${ZEP_PAM_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS} m)
  add_dependencies(zep_pappl pappl_build)
endif()
