# Writes a program's man page with help2man from its own --help and
# --version, at build time:
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=... -DNAME=... [-DSUBCOMMANDS=a,b]
#         [-DEMULATOR=...] [-DOPTIONAL=ON] -P man_page.cmake
#
# SUBCOMMANDS adds a section with each subcommand's own --help. With
# OPTIONAL, a program that does not answer --version yet gets no page (and
# any old one is removed) instead of failing the build. The program runs
# with ORVANTA_HOST_UNPACK_DIR on an empty folder, so that a tool which
# took --help for a run of its own would find nothing there to change.
cmake_minimum_required(VERSION 3.25)

get_filename_component(work "${OUTPUT}.work" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/empty")
set(ENV{ORVANTA_HOST_UNPACK_DIR} "${work}/empty")

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --version
  RESULT_VARIABLE answered OUTPUT_QUIET ERROR_QUIET)
if(NOT answered EQUAL 0)
  file(REMOVE "${OUTPUT}")
  file(REMOVE_RECURSE "${work}")
  if(OPTIONAL)
    message(STATUS "man page: ${PROGRAM} does not answer --version; no page")
    return()
  endif()
  message(FATAL_ERROR "man page: ${PROGRAM} --version failed")
endif()

set(include_args)
if(SUBCOMMANDS)
  string(REPLACE "," ";" subcommands "${SUBCOMMANDS}")
  set(text "[SUBCOMMANDS]\n")
  foreach(subcommand IN LISTS subcommands)
    execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${subcommand} --help
      OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "man page: ${PROGRAM} ${subcommand} --help failed")
    endif()
    # roff: a line that starts with a dot or a quote is a request.
    string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
    string(APPEND text ".SS ${subcommand}\n.nf\n${help}.fi\n")
  endforeach()
  file(WRITE "${work}/include.h2m" "${text}")
  set(include_args "--include=${work}/include.h2m")
endif()

execute_process(
  COMMAND "${HELP2MAN}" --no-info --no-discard-stderr "--name=${NAME}" ${include_args}
    "--output=${OUTPUT}" "${PROGRAM}"
  RESULT_VARIABLE status)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "man page: help2man failed on ${PROGRAM}")
endif()
