# corvane_resources(<target> <module> <script.rc>): compiles a resource script and the files it names
# into <target>; they register as resource module <module> when the target loads.
function(corvane_resources target module script)
  get_filename_component(script ${script} ABSOLUTE)
  get_filename_component(dir ${script} DIRECTORY)
  file(GLOB_RECURSE res_files CONFIGURE_DEPENDS ${dir}/${module}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${module}_res.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND corvane_rescomp ${module} ${out} ${script}
    DEPENDS corvane_rescomp ${script} ${res_files}
    COMMENT "Compiling resources ${module}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# corvane_language_files(<target>): checks the language files res/Languages/<library>_<LLL>.res and
# copies them to bin/Languages, where the programs of the tree find them beside themselves; they
# install into share/corvane/Languages.
function(corvane_language_files target)
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/Languages/*.res)
  set(outs)
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Languages/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Languages
      COMMAND corvane_rescomp --language ${out} ${f}
      DEPENDS corvane_rescomp ${f}
      COMMENT "Checking language file ${name}"
      VERBATIM)
    list(APPEND outs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outs})
  install(FILES ${files} DESTINATION share/corvane/Languages)
endfunction()
