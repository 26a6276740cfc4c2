# Each library's include path holds only itself and the libraries below it, so the compiler refuses an
# include of a header from a library above (tools/check-layering.py checks the same, and Qt, in CI).
#
# Includes read "qorb/Stream.h" from the project root. A layer's root is a folder of the build tree
# with links to the folders the layer may see; "name-" links a folder without its ui/ subfolder (the
# Qt windows of that library sit above it). Test programs also see testsupport/. Targets in folders
# outside the libraries (bench, fuzz, samples) see the whole tree.
#
# The include roots are given to every target when the top folder has been read (a deferred call), so
# targets of any folder get theirs, wherever in the tree they were added.

set(_corvane_layers_dir ${PROJECT_BINARY_DIR}/layers)
set(_corvane_layer_platform "platform-")
set(_corvane_layer_platform_ui "platform")
set(_corvane_layer_qorb "platform-;qorb")
set(_corvane_layer_sys "platform-;qorb;sys-")
set(_corvane_layer_sys_ui "platform;qorb;sys")
set(_corvane_layer_core "platform-;qorb;sys-;core")
set(_corvane_layer_model "platform-;qorb;sys-;core;model")
set(_corvane_layer_render "platform;qorb;sys;core;render")
set(_corvane_layers platform platform_ui qorb sys sys_ui core model render)

# The layer of a folder (relative to the project root); empty for ui, app and everything outside the
# libraries, which see the whole tree.
function(_corvane_layer_of rel out)
  set(layer "")
  foreach(pair "platform/ui:platform_ui" "platform:platform" "qorb:qorb" "sys/ui:sys_ui" "sys:sys"
               "core:core" "model:model" "render:render")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 prefix)
    list(GET pair 1 name)
    if(rel STREQUAL prefix OR rel MATCHES "^${prefix}/")
      set(layer ${name})
      break()
    endif()
  endforeach()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(_corvane_link from to)
  file(CREATE_LINK ${from} ${to} SYMBOLIC RESULT failed)
  if(failed)
    message(FATAL_ERROR "cannot link ${to} to ${from}: ${failed}")
  endif()
endfunction()

# Builds the include root of every layer afresh.
function(_corvane_make_layer_roots)
  file(REMOVE_RECURSE ${_corvane_layers_dir})
  foreach(layer ${_corvane_layers})
    set(root ${_corvane_layers_dir}/${layer})
    file(MAKE_DIRECTORY ${root})
    foreach(entry ${_corvane_layer_${layer}})
      string(REGEX REPLACE "-$" "" folder ${entry})
      set(src ${PROJECT_SOURCE_DIR}/${folder})
      if(NOT EXISTS ${src})
        continue()
      endif()
      if(entry STREQUAL folder)
        _corvane_link(${src} ${root}/${folder})
      else()
        # Linked entry by entry; the glob makes a new file of the folder reconfigure the build.
        file(MAKE_DIRECTORY ${root}/${folder})
        file(GLOB items LIST_DIRECTORIES true CONFIGURE_DEPENDS ${src}/*)
        foreach(item ${items})
          get_filename_component(name ${item} NAME)
          if(NOT name STREQUAL "ui")
            _corvane_link(${item} ${root}/${folder}/${name})
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY ${_corvane_layers_dir}/testsupport)
  _corvane_link(${PROJECT_SOURCE_DIR}/testsupport ${_corvane_layers_dir}/testsupport/testsupport)
endfunction()

function(_corvane_layer_includes_in dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  _corvane_layer_of("${rel}" layer)
  if(layer)
    set(root ${_corvane_layers_dir}/${layer})
  else()
    set(root ${PROJECT_SOURCE_DIR})
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_include_directories(${t} PRIVATE ${root})
      get_target_property(test ${t} CORVANE_TEST)
      if(test)
        target_include_directories(${t} PRIVATE ${_corvane_layers_dir}/testsupport)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _corvane_layer_includes_in(${sub})
  endforeach()
endfunction()

function(corvane_layer_includes)
  _corvane_make_layer_roots()
  _corvane_layer_includes_in(${PROJECT_SOURCE_DIR})
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL corvane_layer_includes)
