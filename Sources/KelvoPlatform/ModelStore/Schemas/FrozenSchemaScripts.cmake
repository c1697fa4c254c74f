# The KelvoSchemaV*.sql files are the one source of the store's table definitions; this compiles
# their text into the library so the store and anyone building a test file use the same scripts.
function(kelvo_embed_frozen_schema_scripts target)
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  foreach(version RANGE 1 8)
    set(script ${dir}/KelvoSchemaV${version}.sql)
    file(READ ${script} KELVO_SCHEMA_V${version}_SQL)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  endforeach()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/FrozenSchemaScripts.cpp)
  configure_file(${dir}/FrozenSchemaScripts.cpp.in ${generated} @ONLY)
  target_sources(${target} PRIVATE ${generated})
endfunction()
