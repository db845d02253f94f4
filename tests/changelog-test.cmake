# SPDX-License-Identifier: MIT
# cmake -DSCRATCH=folder -P changelog-test.cmake
#
# Makes the .deb's changelog, as cmake/package.cmake does, from news written
# here for each case, and compares it with the changelog expected: the
# latest release alone, without its section for contributors, and an item
# saying so where that section was all it held.
cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/changelog.cmake")
set(by "A Packager <a@example.org>")
set(date "Thu, 31 Dec 2026 00:00:00 +0000")
set(failed "")

# case(WHAT NEWS EXPECTED)
function(case what news expected)
  file(WRITE "${SCRATCH}/NEWS.md" "${news}")
  write_changelog("${SCRATCH}/NEWS.md" malibrojaci "${by}" "${date}" "${SCRATCH}/changelog")
  file(READ "${SCRATCH}/changelog" got)
  if(NOT got STREQUAL expected)
    set(failed "${failed}${what}: the changelog is\n${got}not\n${expected}\n" PARENT_SCOPE)
  endif()
endfunction()

set(older [[
## 1.0.0 (2026-01-01)

- The first release.

### For contributors

- The first tests.
]])

case("the latest release, without its section for contributors" "# News

Each release says what changed.

## 1.1.0 (2026-12-31)

- A change users meet,
  told over two lines.
- Another.

### For contributors

- A change of the tests alone.

${older}" "malibrojaci (1.1.0) unstable; urgency=medium

  * A change users meet,
    told over two lines.
  * Another.

 -- ${by}  ${date}
")

case("a release with changes for contributors alone" "# News

## 1.1.0 (2026-12-31)

### For contributors

- A change of the tests alone.

${older}" "malibrojaci (1.1.0) unstable; urgency=medium

  * No changes for users of the programs or of this package.

 -- ${by}  ${date}
")

case("a heading with no day, passed over" "# News

## 1.1.0 (not yet released)

- A change to come.

${older}" "malibrojaci (1.0.0) unstable; urgency=medium

  * The first release.

 -- ${by}  ${date}
")

file(REMOVE "${SCRATCH}/NEWS.md" "${SCRATCH}/changelog")
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
