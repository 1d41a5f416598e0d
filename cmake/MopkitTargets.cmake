# The compile settings every target of the project gets, in one place.
option(MOPKIT_WERROR "Treat warnings as errors" OFF)

set(MOPKIT_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wpedantic
  # Designated initializers leave the other fields at their defaults on purpose.
  -Wno-missing-field-initializers)

function(mopkit_target_defaults target)
  target_compile_options(${target} PRIVATE ${MOPKIT_WARNINGS} $<$<BOOL:${MOPKIT_WERROR}>:-Werror>)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Applies the defaults to every library and executable made in `dir` and below.
function(mopkit_apply_target_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      mopkit_target_defaults(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    mopkit_apply_target_defaults(${subdirectory})
  endforeach()
endfunction()
