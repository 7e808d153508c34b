# What is installed, and the packages CPack makes of it: a ZIP for
# Windows, Debian packages elsewhere.
if(WIN32)
  # A ZIP to unpack anywhere: zep.exe needs no DLL beside it.
  install(TARGETS zep RUNTIME DESTINATION . COMPONENT zep)
  install(FILES README.md DESTINATION . COMPONENT zep)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT zep)
  # zep.com, the DOS build's program, beside it when it is named.
  set(ZEP_DOS_COM "" CACHE FILEPATH
      "zep.com of the DOS build (cmake/dos-clang.cmake), for the ZIP")
  if(ZEP_DOS_COM)
    install(FILES ${ZEP_DOS_COM} DESTINATION . COMPONENT zep)
  endif()
  set(CPACK_PACKAGE_NAME zep)
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
else()
  include(GNUInstallDirs)
  install(TARGETS zep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zep)
  install(FILES ${PROJECT_BINARY_DIR}/man/zep.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zep)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
          COMPONENT zep)
  if(ZEP_FILTER_BUILT)
    # Where CUPS looks for filters and drivers, whatever the prefix.
    install(TARGETS zep-filter RUNTIME DESTINATION lib/cups/filter
            COMPONENT zep)
    install(FILES ${PROJECT_BINARY_DIR}/ppd/zep-fx850.ppd
                  ${PROJECT_BINARY_DIR}/ppd/zep-epson9.ppd
                  ${PROJECT_BINARY_DIR}/ppd/zep-escp2-24.ppd
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/ppd/zep COMPONENT zep)
  endif()
  set(CPACK_COMPONENTS_ALL zep)
  if(ZEP_PREVIEW_BUILT)
    # A package of its own: zep never needs cairo.
    install(TARGETS zep-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT preview)
    install(FILES ${PROJECT_BINARY_DIR}/man/zep-preview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT preview)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zep-preview
            RENAME copyright COMPONENT preview)
    list(APPEND CPACK_COMPONENTS_ALL preview)
  endif()

  if(ZEP_PRINTER_APP_BUILT)
    # A package of its own: the printer application needs PAPPL. Its
    # service is installed, not enabled.
    set(ZEP_SERVICE_PREFIX /usr CACHE STRING
        "Where the service runs zep-printer-app from (PREFIX/bin)")
    configure_file(systemd/zep-printer-app.service
                   ${PROJECT_BINARY_DIR}/systemd/zep-printer-app.service @ONLY)
    install(TARGETS zep-printer-app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT printer_app)
    # Beside it, where the server looks first.
    if(ZEP_PDF_UNICODE_BUILT)
      install(TARGETS zep-pdf-unicode RUNTIME
              DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT printer_app)
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/man/zep-printer-app.8
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT printer_app)
    install(FILES ${PROJECT_BINARY_DIR}/systemd/zep-printer-app.service
            DESTINATION lib/systemd/system COMPONENT printer_app)
    install(FILES LICENSE
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zep-printer-app
            RENAME copyright COMPONENT printer_app)
    # PAPPL is linked in: its licence and notice go with it.
    install(FILES ${ZEP_PAPPL_SOURCE_DIR}/LICENSE
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zep-printer-app
            RENAME LICENSE.pappl COMPONENT printer_app)
    install(FILES ${ZEP_PAPPL_SOURCE_DIR}/NOTICE
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zep-printer-app
            RENAME NOTICE.pappl COMPONENT printer_app)
    list(APPEND CPACK_COMPONENTS_ALL printer_app)
  endif()

  # cpack -G DEB in the build directory makes the Debian package.
  set(ZEP_MAINTAINER "ZEP authors <zep-authors@example.org>"
      CACHE STRING "Maintainer field of the Debian package")
  set(CPACK_PACKAGE_NAME zep)
  set(CPACK_PACKAGE_VENDOR "the ZEP authors")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_CONTACT "${ZEP_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEP_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_ZEP_PACKAGE_NAME zep)
  set(CPACK_DEBIAN_PREVIEW_PACKAGE_NAME zep-preview)
  set(CPACK_DEBIAN_PREVIEW_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PREVIEW_DESCRIPTION
      "draw the pages an Epson FX-850 would print, to PDF and PNG
zep-preview reads an ESC/P byte stream, such as zep's, and draws the \
forms a 9-pin Epson FX-850 would print from it, in the printer's own \
geometry, as a PDF with selectable text or as PNG pictures.")
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_NAME zep-printer-app)
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_SECTION net)
  # Its PDF renderer, run as a program: without it PDF is refused.
  set(CPACK_DEBIAN_PRINTER_APP_PACKAGE_RECOMMENDS poppler-utils)
  set(CPACK_DEBIAN_PRINTER_APP_DESCRIPTION
      "serve an Epson 9-pin printer as a driverless IPP Everywhere printer
zep-printer-app serves Epson FX-850 and other ESC/P 9-pin printers to every \
computer on the network as IPP Everywhere printers: text jobs print in the \
printer's own text mode, as zep lists them, and documents as bit images.")
  set(CPACK_DEBIAN_ZEP_DESCRIPTION
      "print plain text files on Epson ESC/P dot-matrix printers
zep lists plain text files on an Epson FX-850, or any printer that takes \
the same ESC/P codes, through a CUPS raw queue, a printer device, a file or \
a pipe: each file framed by the printer's set-up and reset codes, in 64-line \
pages with optional headers, line numbers and near letter quality.")
  include(CPack)
endif()

