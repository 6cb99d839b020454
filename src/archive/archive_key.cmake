# The built-in archive keys: build settings rather than constants in the sources. The file layer
# (skyduel_files: the game's reader and jkapack's writer alike) is compiled with them, so an
# archive packed by this build always opens in the game of this build. The values are our own
# (any 12 bytes will do); change them to re-key.
set(SKYDUEL_ARCHIVE_KEY "07253b80f7e2c9fb5386d78f" CACHE STRING
    "Built-in archive key pattern: 24 hex digits, scrambled before use")
set(SKYDUEL_ARCHIVE_SECOND_KEY "b3179cdb618a51e788972dfa" CACHE STRING
    "Fallback archive key: 24 hex digits, used as it is")
mark_as_advanced(SKYDUEL_ARCHIVE_KEY SKYDUEL_ARCHIVE_SECOND_KEY)
foreach(setting SKYDUEL_ARCHIVE_KEY SKYDUEL_ARCHIVE_SECOND_KEY)
  if(NOT "${${setting}}" MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "${setting} must be 24 hex digits")
  endif()
  string(LENGTH "${${setting}}" length)
  if(NOT length EQUAL 24)
    message(FATAL_ERROR "${setting} must be 24 hex digits")
  endif()
endforeach()

# Compiles `source` (src/archive/jka_key.cpp, the one file that reads them) with both keys.
function(skyduel_use_archive_key source)
  set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS
    "SKYDUEL_ARCHIVE_KEY=\"${SKYDUEL_ARCHIVE_KEY}\";SKYDUEL_ARCHIVE_SECOND_KEY=\"${SKYDUEL_ARCHIVE_SECOND_KEY}\"")
endfunction()
