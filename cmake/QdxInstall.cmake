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
#   /usr/share/doc/qdxprintslip/  README.md and docs/, copyright, changelog.gz
#   /usr/share/lintian/overrides/qdxprintslip  what lintian is told to pass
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
# The programs and libraries as installed (the package's ELF files).
set(QDX_INSTALLED_ELVES qdxprintslip qdxprintslip-drawn qdxprintslip-qt qdxcall)
foreach(lib ${QDX_SHARED_LIBRARIES})
  list(APPEND QDX_INSTALLED_ELVES lib${lib}.so.${PROJECT_VERSION})
endforeach()
# A stripped install (the package, cmake --install --strip) strips them as
# Debian does (dh_strip): the compiler's .comment and .note go too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(f ${QDX_INSTALLED_ELVES})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QDX_INSTALL_DIR}/\${f}\"
                      RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"objcopy \${f}: \${rc}\")
      endif()
    endforeach()
  endif()")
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

# The date of the source (SOURCE_DATE_EPOCH, else the last commit's), which
# the man pages and the package's changelog carry; rewritten only when it
# changes, so that they are not made again at every build.
set(QDX_SOURCE_DATE ${CMAKE_BINARY_DIR}/install/source-date)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(QDX_SOURCE_DATE_STEP ${CMAKE_COMMAND} -DDATE_FILE=${QDX_SOURCE_DATE} -DGZIP=${GZIP_EXECUTABLE})
add_custom_target(qdx_source_date ALL
  COMMAND ${CMAKE_COMMAND} -DSTEP=date -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${QDX_SOURCE_DATE}
          -P ${CMAKE_SOURCE_DIR}/cmake/QdxSourceDate.cmake
  BYPRODUCTS ${QDX_SOURCE_DATE}
  VERBATIM)

# Man pages, roff kept by hand under man/, installed gzip-compressed with the
# source date and the version in their .TH line.
set(_qdx_man_outputs)
foreach(page qdxprintslip.1 qdxcall.1 ports.ini.5)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${QDX_SOURCE_DATE_STEP} -DSTEP=man -DVERSION=${PROJECT_VERSION}
            -DPAGE=${CMAKE_SOURCE_DIR}/man/${page} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/QdxSourceDate.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} ${QDX_SOURCE_DATE} ${CMAKE_SOURCE_DIR}/cmake/QdxSourceDate.cmake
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

# What Debian asks of every package besides its files (checked by lintian in
# scripts/package.sh): the copyright file, the changelog of the package's
# version (dated with the source, like the man pages), and the overrides of
# the checks that the package fails on purpose. The package is native (its
# version is the project's, with no Debian revision), so its changelog is
# changelog.gz. The maintainer is a project address on a reserved domain
# (example.org: never a person's, and a host lintian takes as real, which
# localhost is not); a distributor sets its own.
set(QDX_PACKAGE_MAINTAINER "QDXPrintSlip developers <qdxprintslip@example.org>" CACHE STRING
  "Maintainer of the Debian package (name <address>)")
set(_qdx_changelog ${CMAKE_BINARY_DIR}/install/changelog.gz)
add_custom_command(OUTPUT ${_qdx_changelog}
  COMMAND ${QDX_SOURCE_DATE_STEP} -DSTEP=changelog -DVERSION=${PROJECT_VERSION}
          -DMAINTAINER=${QDX_PACKAGE_MAINTAINER} -DOUT=${_qdx_changelog} -P ${CMAKE_SOURCE_DIR}/cmake/QdxSourceDate.cmake
  DEPENDS ${QDX_SOURCE_DATE} ${CMAKE_SOURCE_DIR}/cmake/QdxSourceDate.cmake
  VERBATIM)
add_custom_target(qdx_changelog ALL DEPENDS ${_qdx_changelog})
install(FILES ${_qdx_changelog} packaging/copyright DESTINATION ${QDX_DOC_DIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME qdxprintslip)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qdxprintslip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QDX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Slip printing for restaurant and shop point-of-sale systems")
# Lines of at most 80 columns: dpkg shows the description as it is written.
set(CPACK_PACKAGE_DESCRIPTION "Prints tagged Big5 slip files to receipt printers on serial, parallel,
USB and network ports and to CUPS printers. qdxcall runs the print
library's procedures from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link come from dpkg-shlibdeps, run by
# cmake/QdxPackageDepends.cmake (not CPack's step, which adds ldconfig calls
# the private libraries do not need); what is loaded or run at run time only
# (the database drivers, the Qt platform plugins, the Chinese fonts, the
# CUPS tools, python3 for the quick start's roll PPD maker) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/QdxPackageDepends.cmake)
set(CPACK_QDX_PRIVATE_DIR ${CMAKE_BINARY_DIR}/bin)
set(CPACK_QDX_WORK_DIR ${CMAKE_BINARY_DIR}/install/shlibdeps)
list(TRANSFORM QDX_INSTALLED_ELVES PREPEND ${CMAKE_BINARY_DIR}/bin/ OUTPUT_VARIABLE CPACK_QDX_ELF_FILES)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, fonts-arphic-uming, fonts-arphic-ukai, cups-client, python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, printer-driver-cups-pdf")
include(CPack)
