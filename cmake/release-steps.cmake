# What the release's build steps share: a command that must succeed, for the scripts that
# make the packages (cmake -P), and where a manual page is installed.
include_guard(GLOBAL)

# zq_run(DIR COMMAND...): runs the command in DIR; a failure stops the script and names it.
function(zq_run dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "release: `${command}` failed: ${result}")
  endif()
endfunction()

# zq_man_dir(PAGE VAR): the folder below share/man of a page named as under man/: zqset.1
# goes to man1, ja/zqset.1 to ja/man1.
function(zq_man_dir page var)
  get_filename_component(name ${page} NAME)
  get_filename_component(lang ${page} DIRECTORY)
  string(REGEX REPLACE ".*\\." "" section ${name})
  if(lang)
    set(${var} ${lang}/man${section} PARENT_SCOPE)
  else()
    set(${var} man${section} PARENT_SCOPE)
  endif()
endfunction()
