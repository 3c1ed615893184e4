# The Windows package, svmenu-VERSION-windows-x86_64.zip: svmenu.exe and a
# README.txt holding the README's section on Windows, with Windows' CRLF line
# ends. Run as a script (cmake -P):
#
#   cmake -DEXE=svmenu.exe -DREADME=README.md -DVERSION=0.1.0 -DOUTPUT_DIR=DIR -P cmake/windows_zip.cmake
foreach(input EXE README VERSION OUTPUT_DIR)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "windows_zip.cmake needs -D${input}=...")
  endif()
endforeach()

# The section runs from its heading to the next heading of the same level.
file(READ ${README} readme)
string(FIND "${readme}" "\n## Windows" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${README} has no section '## Windows'")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" ${start} -1 section)
string(FIND "${section}" "\n## " end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${section}" 0 ${end} section)
endif()
string(STRIP "${section}" section)
set(text "svmenu ${VERSION} for Windows\n\n${section}\n")
string(REPLACE "\n" "\r\n" text "${text}")

set(name svmenu-${VERSION}-windows-x86_64)
set(stage ${OUTPUT_DIR}/${name}.stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
file(COPY_FILE ${EXE} ${stage}/svmenu.exe)
file(WRITE ${stage}/README.txt "${text}")
# Written beside and renamed, so that a failed run leaves no half archive.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT_DIR}/${name}.zip.new --format=zip svmenu.exe README.txt
  WORKING_DIRECTORY ${stage}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${name}.zip")
endif()
file(RENAME ${OUTPUT_DIR}/${name}.zip.new ${OUTPUT_DIR}/${name}.zip)
file(REMOVE_RECURSE ${stage})
message(STATUS "Made ${OUTPUT_DIR}/${name}.zip")
