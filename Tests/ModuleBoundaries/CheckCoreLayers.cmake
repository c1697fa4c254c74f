# Inside KelvoCore a folder includes only its own and the folders below it. Run as
#   cmake -DROOT=<the KelvoCore folder> -P CheckCoreLayers.cmake
# Fails naming every include of a folder above the includer's, and every folder the order lacks.

# Bottom first. Themes uses Model; WidgetArchive uses Themes, Engine and below.
set(layers Support Dates Model Sync Editing Engine Themes WidgetArchive)

if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "no KelvoCore folder at '${ROOT}'")
endif()

set(faults "")
set(unplaced "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.hpp ${ROOT}/*.cpp)
list(SORT files)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+/" folder "${file}")
  string(REGEX REPLACE "/$" "" folder "${folder}")
  if(folder STREQUAL "")
    string(APPEND faults "\n  ${file} lies outside the folders")
    continue()
  endif()
  list(FIND layers "${folder}" rank)
  if(rank EQUAL -1)
    list(APPEND unplaced "${folder}")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"KelvoCore/[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"KelvoCore/([^/\"]+)/.*$" "\\1" used "${line}")
    list(FIND layers "${used}" usedRank)
    if(usedRank GREATER rank)
      string(APPEND faults "\n  ${file} includes KelvoCore/${used}/, a folder above ${folder}")
    elseif(usedRank EQUAL -1)
      list(APPEND unplaced "${used}")
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES unplaced)
list(JOIN layers " < " order)
foreach(folder IN LISTS unplaced)
  string(APPEND faults "\n  folder ${folder} has no place in the order ${order}")
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "KelvoCore folders out of order:${faults}")
endif()
