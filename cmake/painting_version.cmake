# Writes OUT, a header with the version of the code that paints pictures and synthesises
# sounds: a hash of those source files (SOURCES, separated by "|", paths from ROOT) and their
# names. The asset cache keys its entries on it, so a build that leaves the painters alone keeps
# the cache and one that changes them paints afresh. OUT is rewritten only when it changes.
string(REPLACE "|" ";" files "${SOURCES}")
list(SORT files)
set(listing "")
set(names "")
foreach(file IN LISTS files)
  file(SHA256 "${file}" hash)
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND names "${name}\\n")
endforeach()
string(SHA256 version "${listing}")
set(header "#pragma once
// Made by cmake/painting_version.cmake at build time: do not edit.
namespace platform::generated {
// A hash of the painting and synthesis sources below.
inline constexpr char kPaintingVersion[] = \"${version}\";
// Their paths from the source folder, one a line.
inline constexpr char kPaintingSources[] = \"${names}\";
} // namespace platform::generated
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUT}" "${header}")
endif()
