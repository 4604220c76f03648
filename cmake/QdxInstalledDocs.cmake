# Writes the documentation as the package installs it under
# /usr/share/doc/qdxprintslip: README.md and docs/, with each link to a man
# page's source (man/NAME.N, ../man/NAME.N) pointing at the installed page
# (MANREL/manN/NAME.N.gz, MANREL being the man folder as seen from the
# documentation folder). Run with cmake -P:
#   -DSOURCE=<source tree> -DOUT=<output folder> -DMANREL=<relative path>
#
# The installed README.md and docs/INSTALLING.md lead with the package's own
# commands: the set-up they begin with is that of a source checkout, which
# the package does not hold (the docs test keeps every mention of a
# checkout's folders under a heading that says so).
file(REMOVE_RECURSE ${OUT})

# The lead, placed under the page's title; @GUIDE@ is the link to the
# section on the installed package from that page.
set(lead [==[
**Installed from the Debian package.** Its own commands:

```sh
/usr/share/qdxprintslip/quickstart.sh   # the four documents of a sample order, as PDFs
qdxprintslip --help                     # the slip program, on PATH; qdxcall --list: the library's procedures
man qdxprintslip                        # and qdxcall(1), ports.ini(5)
```

The samples are in `/usr/share/qdxprintslip/samples/`, the shop's data in
`/var/lib/qdxprintslip`, which a purge of the package leaves in place
([Using the installed package](@GUIDE@)). The examples name the programs,
which are on PATH; sections headed "… in a source checkout" (the set-up
below, tests, benchmarks, building the package) need a checkout.
]==])
set(guide_README.md "docs/INSTALLING.md#using-the-installed-package")
set(guide_docs/INSTALLING.md "#using-the-installed-package")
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
  if(DEFINED guide_${page})
    string(REPLACE "@GUIDE@" "${guide_${page}}" page_lead "${lead}")
    # After the title line: the page's first line is its "# " heading.
    string(FIND "${text}" "\n" title_end)
    math(EXPR title_end "${title_end} + 1")
    string(SUBSTRING "${text}" 0 ${title_end} title)
    string(SUBSTRING "${text}" ${title_end} -1 rest)
    set(text "${title}\n${page_lead}${rest}")
  endif()
  file(WRITE ${OUT}/${page} "${text}")
endforeach()
