# Installing the programs, and the Debian package made from that install
# (cpack -G DEB, run by scripts/package.sh).
#
#   /usr/lib/qdxprintslip/     the programs (qdxprintslip, the plain drawn
#                              road qdxprintslip-drawn, the Qt program
#                              qdxprintslip-qt they hand runs to, qdxcall),
#                              their libraries and plugin
#                              (RUNPATH $ORIGIN), qdxcall.modules,
#                              qdx-print-fonts.conf and qdx-home.conf
#   /usr/bin/                  links to qdxprintslip and qdxcall
#   /usr/share/man/man1, man5  qdxprintslip(1), qdxcall(1), ports.ini(5)
#   /usr/share/qdxprintslip/   the sample files, the quick start and the
#                              roll PPD maker it uses
#   /usr/share/doc/qdxprintslip/  README.md and docs/
#   /var/lib/qdxprintslip/     the variable files: home/ (the program folder:
#                              ports.ini, the log and error files, BAK),
#                              DAT/ and LOG/ beside it
#
# Nothing is written under /usr at run time: qdx-home.conf names the program
# folder an installed program uses when QDX_HOME is not set.
include(GNUInstallDirs)

set(QDX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/qdxprintslip)
if(CMAKE_INSTALL_LIBDIR MATCHES "/")
  # A multiarch lib/x86_64-linux-gnu: the programs are not a shared library
  # for the architecture, they keep a folder of their own under lib.
  set(QDX_INSTALL_DIR lib/qdxprintslip)
endif()
set(QDX_STATE_DIR "/var/lib/qdxprintslip" CACHE PATH "Variable files of an installed program (the program folder is its home/)")

install(TARGETS qdxprintslip qdxprintslip-drawn qdxprintslip-qt qdxcall RUNTIME DESTINATION ${QDX_INSTALL_DIR})
install(TARGETS ${QDX_SHARED_LIBRARIES} LIBRARY DESTINATION ${QDX_INSTALL_DIR} NAMELINK_SKIP)
install(FILES ${QDX_CALL_TABLE} ${CMAKE_BINARY_DIR}/bin/qdx-print-fonts.conf DESTINATION ${QDX_INSTALL_DIR})

# Written only into the installed tree: a build tree's programs keep their
# own folder as the program folder.
file(WRITE ${CMAKE_BINARY_DIR}/install/qdx-home.conf "${QDX_STATE_DIR}/home\n")
install(FILES ${CMAKE_BINARY_DIR}/install/qdx-home.conf DESTINATION ${QDX_INSTALL_DIR})

# /usr/bin/qdxprintslip -> ../lib/qdxprintslip/qdxprintslip
foreach(prog qdxprintslip qdxcall)
  file(CREATE_LINK ../${QDX_INSTALL_DIR}/${prog} ${CMAKE_BINARY_DIR}/install/${prog} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install/${prog} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Man pages, roff kept by hand under man/, installed gzip-compressed.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(_qdx_man_outputs)
foreach(page qdxprintslip.1 qdxcall.1 ports.ini.5)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_EXECUTABLE} -9nc ${CMAKE_SOURCE_DIR}/man/${page} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
    VERBATIM)
  list(APPEND _qdx_man_outputs ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(qdx_man_pages ALL DEPENDS ${_qdx_man_outputs})

install(DIRECTORY samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qdxprintslip/samples)
# The quick start (the four documents of a sample order) and the roll PPD
# maker it uses, run from there with the installed programs.
install(PROGRAMS scripts/quickstart.sh scripts/roll_ppd.py DESTINATION ${CMAKE_INSTALL_DATADIR}/qdxprintslip)

# The documentation, where Debian keeps a package's: README.md and docs/
# under /usr/share/doc/qdxprintslip, their links to the man pages' sources
# turned into links to the installed man pages, so that every link of the
# installed pages resolves inside the installed tree.
set(QDX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qdxprintslip)
file(RELATIVE_PATH _qdx_man_from_doc /root/${QDX_DOC_DIR} /root/${CMAKE_INSTALL_MANDIR})
file(GLOB_RECURSE _qdx_doc_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*)
set(_qdx_doc_stamp ${CMAKE_BINARY_DIR}/install/doc.stamp)
add_custom_command(OUTPUT ${_qdx_doc_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${CMAKE_BINARY_DIR}/install/doc
          -DMANREL=${_qdx_man_from_doc} -P ${CMAKE_SOURCE_DIR}/cmake/QdxInstalledDocs.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${_qdx_doc_stamp}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${_qdx_doc_pages} ${CMAKE_SOURCE_DIR}/cmake/QdxInstalledDocs.cmake
  VERBATIM)
add_custom_target(qdx_installed_docs ALL DEPENDS ${_qdx_doc_stamp})
install(DIRECTORY ${CMAKE_BINARY_DIR}/install/doc/ DESTINATION ${QDX_DOC_DIR})

# The variable folders, made by the package; the administrator gives them to
# the user the tills run as (README, "Installing the package").
install(DIRECTORY DESTINATION ${QDX_STATE_DIR}/home/BAK)
install(DIRECTORY DESTINATION ${QDX_STATE_DIR}/DAT)
install(DIRECTORY DESTINATION ${QDX_STATE_DIR}/LOG)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qdxprintslip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QDXPrintSlip developers <qdxprintslip@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Slip printing for restaurant and shop point-of-sale systems")
set(CPACK_PACKAGE_DESCRIPTION "Prints tagged Big5 slip files to receipt printers on serial, parallel, USB and network ports and to CUPS printers; qdxcall runs the print library's procedures from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link come from dpkg-shlibdeps; what is
# loaded at run time only (the database drivers, the Qt platform plugins,
# the Chinese fonts, the CUPS tools) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, fonts-arphic-uming, fonts-arphic-ukai, cups-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, printer-driver-cups-pdf")
include(CPack)
