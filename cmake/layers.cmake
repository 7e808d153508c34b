# Each folder of src/ is a library of its own, linked to the layers below
# it and to nothing else. A layer's headers are found through an include
# root that holds that folder alone, and a target sees only the roots of
# what it links: an include that runs back up a layer (listing/ including
# cli/, say) does not compile.
function(zep_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;DEPENDS")
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  add_library(zep_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zep_${name} PUBLIC ${root})
  target_link_libraries(zep_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# Status, printable text, the version: what every part shares, the preview
# included.
zep_add_layer(util SOURCES
  src/util/console_safe.cc
  src/util/source_date_epoch.cc
  src/util/status.cc
  src/util/utf8.cc)
target_include_directories(zep_util PUBLIC ${PROJECT_BINARY_DIR}/generated)

# What the operating system provides, one file per concern; the rest of the
# code sees only the interfaces in src/platform/*.h.
if(ZEP_DOS)
  set(ZEP_OS_SOURCES
    src/platform/calls-dos.cc
    src/platform/clock-dos.cc
    src/platform/console-dos.cc
    src/platform/directory_search-dos.cc
    src/platform/file_destination-dos.cc
    src/platform/helper_thread-dos.cc
    src/platform/input_file-dos.cc
    src/platform/process-dos.cc
    src/platform/process_destination-dos.cc
    src/platform/scratch_file-dos.cc
    src/platform/spooler_destination-dos.cc
  )
  set(ZEP_OS_LIBRARIES)
elseif(WIN32)
  set(ZEP_OS_SOURCES
    src/platform/clock-win32.cc
    src/platform/console-win32.cc
    src/platform/directory_search-win32.cc
    src/platform/file_destination-win32.cc
    src/platform/input_file-win32.cc
    src/platform/process-win32.cc
    src/platform/process_destination-win32.cc
    src/platform/scratch_file-win32.cc
    src/platform/spooler_destination-win32.cc
    src/platform/text-win32.cc
    src/platform/write_all-win32.cc
    src/platform/helper_thread-win32.cc
  )
  # The spooler's RAW jobs go through winspool.
  set(ZEP_OS_LIBRARIES winspool)
  # A console program that takes its command line unsplit, in UTF-16.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                          _WIN32_WINNT=0x0601)
else()
  set(ZEP_OS_SOURCES
    src/platform/child_process-posix.cc
    src/platform/clock-posix.cc
    src/platform/cups_library-posix.cc
    src/platform/console-posix.cc
    src/platform/directory_search-posix.cc
    src/platform/file_destination-posix.cc
    src/platform/input_file-posix.cc
    src/platform/process-posix.cc
    src/platform/process_destination-posix.cc
    src/platform/program_run-posix.cc
    src/platform/scratch_file-posix.cc
    src/platform/spooler_destination-posix.cc
    src/platform/write_all-posix.cc
    src/platform/helper_thread-posix.cc
  )
  # The spooler is CUPS, reached through its library, which zep loads only
  # when it spools: the headers come from here, the library at run time.
  find_package(Cups REQUIRED)
  find_package(Threads REQUIRED)
  set(ZEP_OS_LIBRARIES ${CMAKE_DL_LIBS} Threads::Threads)
endif()
zep_add_layer(platform
  SOURCES ${ZEP_OS_SOURCES}
          src/platform/dos_device_name.cc
          src/platform/file_destination.cc
          src/platform/spooler_job_title.cc
          src/platform/pipeline_stage.cc
          src/platform/stage_ring.cc
          src/platform/stage_threads.cc
          src/platform/system_platform.cc
  DEPENDS zep_util ${ZEP_OS_LIBRARIES})

# Text made code page 437, for the CUPS filter alone: its Unicode library
# (composition) stays out of zep.
if(NOT WIN32 AND NOT ZEP_DOS)
  find_library(ZEP_UNISTRING unistring REQUIRED)
  add_library(zep_charset STATIC src/platform/charset-posix.cc
                                 src/platform/composed_input-posix.cc)
  target_link_libraries(zep_charset PUBLIC zep_platform ${ZEP_UNISTRING})
endif()

# The printer stream and its ESC/P sequences.
zep_add_layer(printer
  SOURCES src/printer/block_writer.cc src/printer/escp.cc
          src/printer/form_feeds.cc
          src/printer/printer_stream.cc
  DEPENDS zep_platform)

# A job's documents listed on the printer stream: pages, numbers, headers,
# and what the printer gets when the job stops.
zep_add_layer(listing
  SOURCES src/listing/decode_in_pieces.cc
          src/listing/document_input.cc
          src/listing/fitted_header.cc
          src/listing/fitted_page_writer.cc
          src/listing/fitted_pages.cc
          src/listing/line_number.cc
          src/listing/list_file.cc
          src/listing/list_job.cc
          src/listing/page_header.cc
          src/listing/page_input.cc
          src/listing/page_writer.cc
          src/listing/printer_room.cc
          src/listing/read_ahead.cc
          src/listing/rows_in_pieces.cc
          src/listing/utf8_check.cc
          src/listing/utf8_decision.cc
  DEPENDS zep_printer)

# The zep command, all but main(), so that the tests link the code the
# program runs.
zep_add_layer(cli
  SOURCES src/cli/argument_expansion.cc
          src/cli/banner.cc
          src/cli/command_line.cc
          src/cli/dos_command_line.cc
          src/cli/dos_pattern.cc
          src/cli/environment.cc
          src/cli/run.cc
  DEPENDS zep_listing)
add_executable(zep src/cli/main.cc)
target_link_libraries(zep PRIVATE zep_cli)

# On DOS, zep alone: its start, its memory and the C and C++ runtime that
# no library gives it, linked whole, before the layers that call them.
if(ZEP_DOS)
  enable_language(ASM)
  add_library(zep_dos_runtime OBJECT
    src/platform/start-dos.S
    src/platform/cxx_runtime-dos.cc
    src/platform/heap-dos.cc
    src/platform/libc-dos.cc
    src/platform/memory-dos.cc)
  target_link_libraries(zep_dos_runtime PRIVATE zep_platform)
  target_sources(zep PRIVATE $<TARGET_OBJECTS:zep_dos_runtime>)
  set_target_properties(zep PROPERTIES SUFFIX .com LINK_DEPENDS
                        ${PROJECT_SOURCE_DIR}/cmake/dos-exe.ld)
  return()
endif()

# The CUPS filter, where the spooler is CUPS.
if(NOT WIN32)
    # The driver routes' text job, typed, shared by the CUPS filter and the
  # printer application; its text made code page 437 (zep_charset) keeps
  # the Unicode library out of zep.
  add_library(zep_driver_job STATIC src/listing/driver_job.cc
                                    src/listing/form_length.cc)
  target_link_libraries(zep_driver_job PUBLIC zep_listing zep_charset)
  zep_add_layer(filter
    SOURCES src/filter/cups_options.cc src/filter/filter_platform.cc
            src/filter/job_options.cc
    DEPENDS zep_driver_job)
  add_executable(zep-filter src/filter/main.cc)
  target_link_libraries(zep-filter PRIVATE zep_filter)
  set(ZEP_FILTER_BUILT ON)
else()
  set(ZEP_FILTER_BUILT OFF)
endif()

# The printer application, on our build of PAPPL: the listing for text,
# bit images for documents.
include(${PROJECT_SOURCE_DIR}/cmake/pappl.cmake)
if(ZEP_PAPPL_FOUND)
  zep_add_layer(printer_app
    SOURCES src/printer_app/bit_image.cc
            src/printer_app/device_destination.cc
            src/printer_app/drivers.cc
            src/printer_app/escp2_24_driver.cc
            src/printer_app/form_run.cc
            src/printer_app/image_job.cc
            src/printer_app/job_log_console.cc
            src/printer_app/pdf_document.cc
            src/printer_app/pdf_job.cc
            src/printer_app/pdf_text_job.cc
            src/printer_app/pdf_text_page.cc
            src/printer_app/pgm_image.cc
            src/printer_app/picture_fit.cc
            src/printer_app/raster_job.cc
            src/printer_app/server.cc
            src/printer_app/server_settings.cc
            src/printer_app/text_job.cc
            src/printer_app/vendor_options.cc
    DEPENDS zep_driver_job zep_pappl)
  add_executable(zep-printer-app src/printer_app/main.cc)
  target_link_libraries(zep-printer-app PRIVATE zep_printer_app)
  # The fonts' maps to Unicode that texttopdf's UTF-8 pages lack, read
  # from the fonts themselves: a program of its own, run bounded as
  # Poppler's are, so that a hostile document ends it and not the server.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QPDF IMPORTED_TARGET libqpdf)
  pkg_check_modules(FREETYPE IMPORTED_TARGET freetype2)
  if(QPDF_FOUND AND FREETYPE_FOUND)
    add_library(zep_pdf_unicode STATIC src/printer_app/pdf_unicode_maps.cc)
    target_include_directories(zep_pdf_unicode PUBLIC
                               ${PROJECT_BINARY_DIR}/layers/printer_app)
    target_link_libraries(zep_pdf_unicode PUBLIC zep_util PkgConfig::QPDF
                          PkgConfig::FREETYPE)
    # qpdf's headers without its old smart pointer, and as C++17: clang 14
    # does not take its JSON.hh as C++20 (a vector of the class in itself).
    target_compile_definitions(zep_pdf_unicode PRIVATE
                               POINTERHOLDER_TRANSITION=4)
    set_target_properties(zep_pdf_unicode PROPERTIES CXX_STANDARD 17)
    if(ZEP_SANITIZE OR ZEP_TSAN OR ZEP_FUZZ)
      # Its runs are bounded in address space, which a sanitizer's shadow
      # memory overruns: the program is built without one, its code tested
      # with them in process by the unit tests and the fuzz target.
      add_executable(zep-pdf-unicode src/printer_app/pdf_unicode_main.cc
                     src/printer_app/pdf_unicode_maps.cc src/util/status.cc)
      target_compile_options(zep-pdf-unicode PRIVATE -fno-sanitize=all)
      target_link_options(zep-pdf-unicode PRIVATE -fno-sanitize=all)
      target_compile_definitions(zep-pdf-unicode PRIVATE
                                 POINTERHOLDER_TRANSITION=4)
      set_target_properties(zep-pdf-unicode PROPERTIES CXX_STANDARD 17)
      target_include_directories(zep-pdf-unicode PRIVATE
                                 ${PROJECT_BINARY_DIR}/layers/printer_app
                                 ${PROJECT_BINARY_DIR}/layers/util)
      target_link_libraries(zep-pdf-unicode PRIVATE PkgConfig::QPDF
                            PkgConfig::FREETYPE)
    else()
      add_executable(zep-pdf-unicode src/printer_app/pdf_unicode_main.cc)
      target_link_libraries(zep-pdf-unicode PRIVATE zep_pdf_unicode)
    endif()
    set(ZEP_PDF_UNICODE_BUILT ON)
  else()
    message(STATUS "libqpdf or FreeType not found: zep-pdf-unicode is not "
                   "built, and texttopdf's UTF-8 pages print as bit images "
                   "(apt-get install libqpdf-dev libfreetype-dev)")
    set(ZEP_PDF_UNICODE_BUILT OFF)
  endif()
  set(ZEP_PRINTER_APP_BUILT ON)
else()
  message(STATUS "PAPPL's source or its build dependencies not found: "
                 "zep-printer-app is not built (scripts/install-deps)")
  set(ZEP_PRINTER_APP_BUILT OFF)
  set(ZEP_PDF_UNICODE_BUILT OFF)
endif()

# The preview reads only bytes: nothing of zep's listing code.
zep_add_layer(preview
  SOURCES src/preview/character_tables.cc
          src/preview/code_pages.cc
          src/preview/dot_layer.cc
          src/preview/escp_commands.cc
          src/preview/escp_interpreter.cc
          src/preview/escp_parser.cc
          src/preview/lq_commands.cc
          src/preview/printer_model.cc
  DEPENDS zep_util)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND AND NOT WIN32)
  pkg_check_modules(CAIRO IMPORTED_TARGET cairo cairo-pdf cairo-png libpng)
endif()
if(CAIRO_FOUND)
  find_package(Threads REQUIRED)
  add_executable(zep-preview src/preview/main.cc src/preview/page_renderer.cc
                             src/preview/dot_mask.cc
                             src/preview/drawing_thread.cc)
  target_link_libraries(zep-preview PRIVATE zep_preview PkgConfig::CAIRO
                                            Threads::Threads)
  set(ZEP_PREVIEW_BUILT ON)
else()
  message(STATUS "cairo not found: zep-preview is not built "
                 "(apt-get install libcairo2-dev pkg-config)")
  set(ZEP_PREVIEW_BUILT OFF)
endif()
