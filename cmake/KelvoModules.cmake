# A module exports only its own headers. Its include root in the build tree holds a single link,
# <root>/<path below Sources> -> Sources/<path>, so "KelvoCore/Support/Date.hpp" is found by the
# module and by whoever links it, and by nobody else, while includes still read from the module
# name down. A header of a module the target does not link is simply not there to include.
#   kelvo_export_headers(KelvoCore KelvoCore)
#   kelvo_export_headers(KelvoServices Kelvo/Services)
function(kelvo_export_headers target path)
  set(headers ${PROJECT_SOURCE_DIR}/Sources/${path})
  if(NOT IS_DIRECTORY ${headers})
    message(FATAL_ERROR "kelvo_export_headers(${target}): no folder Sources/${path}")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  cmake_path(GET path PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${headers} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
