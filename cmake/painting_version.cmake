# Writes OUT, a header with the version of a part of the code: a hash of its source files
# (SOURCES, separated by "|") and their names (paths from ROOT, or absolute outside it), as
# k<NAME>Version and k<NAME>Sources (NAME "Painting" unless given; WHAT says what the sources
# do). The caches key their entries on it (the asset cache on the painters, the parsed-content
# cache on the readers), so a build that leaves those files alone keeps the cache and one that
# changes them makes it afresh. OUT is rewritten only when it changes.
if(NOT NAME)
  set(NAME "Painting")
  set(WHAT "painting and synthesis")
endif()
string(REPLACE "|" ";" files "${SOURCES}")
list(SORT files)
set(listing "")
set(names "")
foreach(file IN LISTS files)
  file(SHA256 "${file}" hash)
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  if(name MATCHES "^\\.\\./")
    set(name "${file}") # outside the sources (a system library): by its own path
  endif()
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND names "${name}\\n")
endforeach()
string(SHA256 version "${listing}")
set(header "#pragma once
// Made by cmake/painting_version.cmake at build time: do not edit.
namespace platform::generated {
// A hash of the ${WHAT} sources below.
inline constexpr char k${NAME}Version[] = \"${version}\";
// Their paths from the source folder, one a line.
inline constexpr char k${NAME}Sources[] = \"${names}\";
} // namespace platform::generated
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUT}" "${header}")
endif()
