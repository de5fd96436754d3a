# The project's own flags: its warnings, its include folders and, on Windows, the trimmed headers.
# They are set on the project's targets alone, through the interface library tarnwick_flags, so
# that code built from other projects' sources (GoogleTest in the Windows build) keeps its own.
add_library(tarnwick_flags INTERFACE)
target_compile_options(tarnwick_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
if(TARNWICK_WERROR)
  target_compile_options(tarnwick_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()
# GCC 12 warns falsely on std::string concatenation at -O2 and above (-Wrestrict, fixed in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tarnwick_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
# The version header is generated into the build folder (app/version.h.in).
target_include_directories(tarnwick_flags INTERFACE
  ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
if(WIN32)
  # The Windows headers trimmed, and without their min and max macros, in every file.
  target_compile_definitions(tarnwick_flags INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

# Links tarnwick_flags into every target defined in DIR and the folders below it that belong to
# the project (a folder outside the source tree, such as GoogleTest's, is left alone), so that no
# target of the project can be added without them. Called once, after the last add_subdirectory.
function(tarnwick_apply_flags dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE tarnwick_flags)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${folder} NORMALIZE ours)
    if(ours)
      tarnwick_apply_flags(${folder})
    endif()
  endforeach()
endfunction()
