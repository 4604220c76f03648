# The date of the source, and the installed files that carry it with the
# version: the man pages and the package's changelog. A build from the same
# source writes the same bytes (gzip -n keeps no name or time). Run with
# cmake -P at build time, in one of three steps:
#
#   -DSTEP=date      -DSOURCE=<source tree> -DOUT=<file>
#       writes the source date (seconds since 1970, UTC) into OUT, touching
#       it only when the date changed: SOURCE_DATE_EPOCH when set, else the
#       date of the checkout's last commit, else a fixed date.
#   -DSTEP=man       -DDATE_FILE=<file> -DGZIP=<gzip> -DVERSION=<x.y> -DPAGE=<page> -DOUT=<page.gz>
#       the page with the date and "QDXPrintSlip <version>" in its .TH line
#       (the page kept under man/ leaves both empty).
#   -DSTEP=changelog -DDATE_FILE=<file> -DGZIP=<gzip> -DVERSION=<x.y>
#                    -DMAINTAINER=<name <address>> -DOUT=<changelog.gz>
#       the package's changelog: one entry for this version.
cmake_minimum_required(VERSION 3.25)

# A source without a checkout and without SOURCE_DATE_EPOCH (a copied tree)
# still builds the same bytes each time: 2026-12-14 00:00:00 UTC.
set(fallback_epoch 1797206400)

# OUT gets TEXT, gzip -9n compressed.
function(write_gzipped out text)
  set(plain "${out}.plain")
  file(WRITE "${plain}" "${text}")
  execute_process(COMMAND ${GZIP} -9nc INPUT_FILE "${plain}" OUTPUT_FILE "${out}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${plain}: ${rc}")
  endif()
  file(REMOVE "${plain}")
endfunction()

# The source date formatted; string(TIMESTAMP) reads SOURCE_DATE_EPOCH.
function(source_date var format)
  file(READ "${DATE_FILE}" epoch)
  string(STRIP "${epoch}" epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP formatted "${format}" UTC)
  set(${var} "${formatted}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "date")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "")
    # Only the source tree's own checkout: a tree copied into another
    # repository is not dated by that repository's commits.
    execute_process(COMMAND git -C "${SOURCE}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0)
      file(REAL_PATH "${SOURCE}" source_real)
      file(REAL_PATH "${top}" top_real)
    endif()
    if(rc EQUAL 0 AND source_real STREQUAL top_real)
      execute_process(COMMAND git -C "${SOURCE}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
      set(epoch ${fallback_epoch})
    endif()
  endif()
  file(WRITE "${OUT}.new" "${epoch}\n")
  file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.new")
elseif(STEP STREQUAL "man")
  source_date(date "%Y-%m-%d")
  file(READ "${PAGE}" text)
  # .TH NAME SECTION "" "QDXPrintSlip" "User Commands": the third and fourth
  # fields are the date and the source (with its version).
  set(th_line "^\\.TH ([^ \n]+) ([1-9]) \"[^\"\n]*\" \"QDXPrintSlip[^\"\n]*\"")
  if(NOT text MATCHES "${th_line}")
    message(FATAL_ERROR "${PAGE}: the first line is not .TH NAME SECTION \"\" \"QDXPrintSlip\" ...")
  endif()
  string(REGEX REPLACE "${th_line}" ".TH \\1 \\2 \"${date}\" \"QDXPrintSlip ${VERSION}\"" text "${text}")
  write_gzipped("${OUT}" "${text}")
elseif(STEP STREQUAL "changelog")
  source_date(date "%a, %d %b %Y %H:%M:%S +0000")
  write_gzipped("${OUT}" "qdxprintslip (${VERSION}) unstable; urgency=medium

  * QDXPrintSlip ${VERSION}, packaged from its source tree with CPack
    (scripts/package.sh).

 -- ${MAINTAINER}  ${date}
")
else()
  message(FATAL_ERROR "QdxSourceDate.cmake: unknown STEP '${STEP}'")
endif()
