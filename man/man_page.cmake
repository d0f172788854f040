# Writes a program's man page with help2man from its own --help and
# --version, at build time:
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=... -DNAME=... [-DINCLUDE=file.h2m]
#         [-DSUBCOMMANDS=ON] [-DEMULATOR=...] [-DOPTIONAL=ON] -P man_page.cmake
#
# INCLUDE adds help2man's sections of a file ([EXIT STATUS], ...). With
# SUBCOMMANDS, a section SUBCOMMANDS holds each subcommand's own --help, in
# the order that the program's help lists them (so that a subcommand or an
# option added to the program is on the page without a word here). The
# examples at the end of the program's help become the section EXAMPLES.
# Each subcommand's help and the examples are kept as the program prints
# them at 72 columns (the page's width less its indent): no filling, no
# hyphenation, a backslash that ends a line of an example printed as one,
# so that an example reads as it is typed. With OPTIONAL, a program that
# does not answer --version yet gets no page (and any old one is removed)
# instead of failing the build. The program runs with
# ORVANTA_HOST_UNPACK_DIR on an empty folder, so that a tool which took
# --help for a run of its own would find nothing there to change, and with
# COLUMNS set, so that its help is wrapped alike on every machine: help2man
# fills the paragraphs of the program's help again, so that help comes
# unbroken. A line of its help that names that scratch folder tells of the
# machine the page was made on, not of the program: the page leaves it out.
cmake_minimum_required(VERSION 3.25)

get_filename_component(work "${OUTPUT}.work" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/empty")
set(ENV{ORVANTA_HOST_UNPACK_DIR} "${work}/empty")

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --version
  RESULT_VARIABLE answered OUTPUT_VARIABLE version ERROR_QUIET)
if(NOT answered EQUAL 0)
  file(REMOVE "${OUTPUT}")
  file(REMOVE_RECURSE "${work}")
  if(OPTIONAL)
    message(STATUS "man page: ${PROGRAM} does not answer --version; no page")
    return()
  endif()
  message(FATAL_ERROR "man page: ${PROGRAM} --version failed")
endif()

string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" work_pattern "${work}")
# The help of `ARGN` at `columns`, without the lines that name the scratch folder.
function(help_of out columns)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env COLUMNS=${columns} ${EMULATOR} "${PROGRAM}" ${ARGN} --help
    OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "man page: ${PROGRAM} ${ARGN} --help failed")
  endif()
  string(REGEX REPLACE "[^\n]*${work_pattern}[^\n]*\n" "" help "${help}")
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

# `text` as roff lines that are shown as they are: a backslash printed as
# one, a minus as a minus, a line that starts with a dot or a quote not a
# request.
function(verbatim_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The page's width for text kept as it is: 80 columns less the indent of 7.
set(page_columns 72)
set(sections "")
if(SUBCOMMANDS)
  # The subcommands in the order of the program's help: the names that
  # start the lines of its "Subcommands:" list.
  help_of(top 1000)
  string(REGEX MATCH "\nSubcommands:\n[^\n]+(\n  [^\n]+)*" listed "${top}")
  string(REGEX MATCHALL "\n  [^ \n]+" names "${listed}")
  if(NOT names)
    message(FATAL_ERROR "man page: ${PROGRAM} --help lists no subcommands")
  endif()
  string(APPEND sections "[SUBCOMMANDS]\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" subcommand)
    help_of(help ${page_columns} ${subcommand})
    verbatim_roff(help "${help}")
    string(APPEND sections ".SS ${subcommand}\n.nf\n${help}.fi\n")
  endforeach()
endif()

# The examples at the end of the help, as the program prints them.
help_of(narrow ${page_columns})
string(FIND "${narrow}" "\nExamples:\n" examples)
if(NOT examples EQUAL -1)
  math(EXPR start "${examples} + 11")
  string(SUBSTRING "${narrow}" ${start} -1 typed)
  string(REGEX REPLACE "\n+$" "\n" typed "${typed}")
  verbatim_roff(typed "${typed}")
  string(APPEND sections "[EXAMPLES]\n.nf\n${typed}.fi\n")
endif()

set(include_args)
if(INCLUDE)
  list(APPEND include_args "--include=${INCLUDE}")
endif()
if(NOT sections STREQUAL "")
  file(WRITE "${work}/sections.h2m" "${sections}")
  list(APPEND include_args "--include=${work}/sections.h2m")
endif()

# help2man reads the help, as it is left without its examples, from a
# stand-in for the program.
help_of(help 1000)
string(FIND "${help}" "\nExamples:\n" examples)
if(NOT examples EQUAL -1)
  math(EXPR end "${examples} + 1")
  string(SUBSTRING "${help}" 0 ${end} help)
endif()
file(WRITE "${work}/help.txt" "${help}")
file(WRITE "${work}/version.txt" "${version}")
get_filename_component(program_name "${PROGRAM}" NAME)
set(stand_in "${work}/${program_name}")
file(WRITE "${stand_in}"
  "#!/bin/sh\ncase $1 in\n  --version) cat '${work}/version.txt' ;;\n"
  "  *) cat '${work}/help.txt' ;;\nesac\n")
file(CHMOD "${stand_in}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(
  COMMAND "${HELP2MAN}" --no-info "--name=${NAME}" ${include_args}
    "--output=${OUTPUT}" "${stand_in}"
  RESULT_VARIABLE status)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "man page: help2man failed on ${PROGRAM}")
endif()
