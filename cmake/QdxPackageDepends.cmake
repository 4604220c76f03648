# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the package:
# adds the shared libraries that the programs and libraries link, as
# dpkg-shlibdeps finds them, to the package's Depends.
#
# CPack's own dpkg-shlibdeps step (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would do
# the same, but it also writes a postinst and a postrm that run ldconfig for
# any library under /usr/lib: ours are in a private folder that the programs
# reach through their RUNPATH, so ldconfig has nothing to do, and Debian
# wants no such call in a maintainer script.
#
#   CPACK_QDX_ELF_FILES    the programs and libraries, as the build made them
#   CPACK_QDX_PRIVATE_DIR  the folder of our own libraries (not a package's)
#   CPACK_QDX_WORK_DIR     a folder of the build to run dpkg-shlibdeps in
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(QDX_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps runs in a source package's top folder: an empty
# debian/control is enough.
set(_qdx_shlibdeps_dir "${CPACK_QDX_WORK_DIR}")
file(MAKE_DIRECTORY "${_qdx_shlibdeps_dir}/debian")
file(WRITE "${_qdx_shlibdeps_dir}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                        ${QDX_SHLIBDEPS} -l${CPACK_QDX_PRIVATE_DIR} --ignore-missing-info -O ${CPACK_QDX_ELF_FILES}
  WORKING_DIRECTORY "${_qdx_shlibdeps_dir}"
  OUTPUT_VARIABLE _qdx_shlibs
  ERROR_VARIABLE _qdx_shlibs_error
  RESULT_VARIABLE _qdx_shlibs_rc
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _qdx_shlibs_rc EQUAL 0 OR NOT _qdx_shlibs MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${_qdx_shlibs_rc}): ${_qdx_shlibs_error}${_qdx_shlibs}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
file(REMOVE_RECURSE "${_qdx_shlibdeps_dir}")
