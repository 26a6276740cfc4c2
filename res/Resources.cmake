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
