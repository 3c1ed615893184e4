# The Windows package, svmenu-VERSION-windows-x86_64.zip, for people on
# Windows: svmenu.exe; README.txt (packaging/windows/README.txt, with the
# version put in); LICENSE.txt; and SAVANTOR\, the sample tool directory of
# examples/windows/SAVANTOR. Every file but svmenu.exe gets Windows' CRLF
# line ends, as Notepad and cmd.exe expect them. Run as a script (cmake -P):
#
#   cmake -DEXE=svmenu.exe -DSOURCE_DIR=. -DVERSION=0.1.0 -DOUTPUT_DIR=DIR -P cmake/windows_zip.cmake
#
# The policies of today's CMake: without them a script reads "@NAME@" in a
# quoted argument as a variable, and the version's placeholder would vanish.
cmake_minimum_required(VERSION 3.25)
foreach(input EXE SOURCE_DIR VERSION OUTPUT_DIR)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "windows_zip.cmake needs -D${input}=...")
  endif()
endforeach()

set(name svmenu-${VERSION}-windows-x86_64)
set(stage ${OUTPUT_DIR}/${name}.stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/SAVANTOR)

# A text file of the source tree, as the zip holds it.
function(svmenu_windows_text source destination)
  file(READ ${source} text)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${stage}/${destination} "${text}")
endfunction()

file(COPY_FILE ${EXE} ${stage}/svmenu.exe)
svmenu_windows_text(${SOURCE_DIR}/packaging/windows/README.txt README.txt)
svmenu_windows_text(${SOURCE_DIR}/LICENSE LICENSE.txt)
file(GLOB sample RELATIVE ${SOURCE_DIR}/examples/windows/SAVANTOR ${SOURCE_DIR}/examples/windows/SAVANTOR/*)
if(NOT sample)
  message(FATAL_ERROR "no sample tool in ${SOURCE_DIR}/examples/windows/SAVANTOR")
endif()
set(entries svmenu.exe README.txt LICENSE.txt)
foreach(file ${sample})
  svmenu_windows_text(${SOURCE_DIR}/examples/windows/SAVANTOR/${file} SAVANTOR/${file})
  list(APPEND entries SAVANTOR/${file})
endforeach()

# Written beside and renamed, so that a failed run leaves no half archive.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT_DIR}/${name}.zip.new --format=zip ${entries}
  WORKING_DIRECTORY ${stage}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${name}.zip")
endif()
file(RENAME ${OUTPUT_DIR}/${name}.zip.new ${OUTPUT_DIR}/${name}.zip)
file(REMOVE_RECURSE ${stage})
message(STATUS "Made ${OUTPUT_DIR}/${name}.zip")
