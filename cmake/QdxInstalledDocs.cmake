# Writes the documentation as the package installs it under
# /usr/share/doc/qdxprintslip: README.md and docs/, with each link to a man
# page's source (man/NAME.N, ../man/NAME.N) pointing at the installed page
# (MANREL/manN/NAME.N.gz, MANREL being the man folder as seen from the
# documentation folder). Run with cmake -P:
#   -DSOURCE=<source tree> -DOUT=<output folder> -DMANREL=<relative path>
file(REMOVE_RECURSE ${OUT})
file(GLOB_RECURSE pages RELATIVE ${SOURCE} ${SOURCE}/docs/*)
foreach(page README.md ${pages})
  get_filename_component(folder ${OUT}/${page} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  if(NOT page MATCHES "\\.md$")
    file(COPY_FILE ${SOURCE}/${page} ${OUT}/${page})
    continue()
  endif()
  file(READ ${SOURCE}/${page} text)
  # ](man/x.1) in README.md, ](../man/x.1) in docs/: the ../ lead from the
  # page's folder to the documentation folder, installed as in the source.
  string(REGEX REPLACE "\\]\\(((\\.\\./)*)man/([A-Za-z0-9_.-]+)\\.([0-9])([)#])"
                       "](\\1${MANREL}/man\\4/\\3.\\4.gz\\5" text "${text}")
  file(WRITE ${OUT}/${page} "${text}")
endforeach()
