# Writes a program's man page with help2man from its own --help and
# --version, at build time:
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=... -DNAME=... [-DINCLUDE=file.h2m]
#         [-DSUBCOMMANDS=a,b] [-DEMULATOR=...] [-DOPTIONAL=ON] -P man_page.cmake
#
# INCLUDE adds help2man's sections of a file ([EXIT STATUS], ...);
# SUBCOMMANDS adds a section with each subcommand's own --help. With
# OPTIONAL, a program that does not answer --version yet gets no page (and
# any old one is removed) instead of failing the build. The program runs
# with ORVANTA_HOST_UNPACK_DIR on an empty folder, so that a tool which
# took --help for a run of its own would find nothing there to change, and
# with COLUMNS set, so that its help is wrapped alike on every machine:
# help2man fills the paragraphs of the program's help again, so that help
# comes unbroken; each subcommand's help, kept as it is, at 80 columns. A
# line of its help that names that scratch folder tells of the machine the
# page was made on, not of the program: the page leaves it out.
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

set(include_args)
if(INCLUDE)
  list(APPEND include_args "--include=${INCLUDE}")
endif()
if(SUBCOMMANDS)
  string(REPLACE "," ";" subcommands "${SUBCOMMANDS}")
  set(text "[SUBCOMMANDS]\n")
  foreach(subcommand IN LISTS subcommands)
    help_of(help 80 ${subcommand})
    # roff: a line that starts with a dot or a quote is a request.
    string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
    string(APPEND text ".SS ${subcommand}\n.nf\n${help}.fi\n")
  endforeach()
  file(WRITE "${work}/subcommands.h2m" "${text}")
  list(APPEND include_args "--include=${work}/subcommands.h2m")
endif()

# help2man reads the help, as it is left, from a stand-in for the program.
help_of(help 1000)
# help2man sets each example apart, as a command, when it starts with "$ ".
string(FIND "${help}" "\nExamples:\n" examples)
if(NOT examples EQUAL -1)
  string(SUBSTRING "${help}" 0 ${examples} before)
  string(SUBSTRING "${help}" ${examples} -1 after)
  string(REPLACE "\n  " "\n  $ " after "${after}")
  set(help "${before}${after}")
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
