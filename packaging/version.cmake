# Run as a script (cmake -P) at every build: writes the version source, and
# rewrites it only when the text changes, so a build relinks the programs only
# after a commit or when the checkout turns clean or dirty.
#   -DSOURCE_DIR=... -DOUTPUT=... -DPROJECT_VERSION=...
cmake_minimum_required(VERSION 3.22)
set(text "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
                  WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE described RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND described)
    string(APPEND text " (git ${described})")
  endif()
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT
"// Generated at build time by packaging/version.cmake; do not edit.
#include \"core/version.h\"

const char* korvo::KorvoVersion() { return \"@text@\"; }
" @ONLY)
