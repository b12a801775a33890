# wpv_add_test(<target> SOURCES <files...> [LIBS <targets...>] [GUI]
#              [DEFINES <defs...>] [DEPENDS <targets...>] [INCLUDES <dirs...>])
#
# One test program and its ctest entry "<folder>.<name>" (tst_<folder>_<name>
# or tst_<name>):
# Qt Test is always linked and AUTOMOC is on (tests include their .moc);
# GUI tests run on the offscreen platform. Tests that need a server read the
# throwaway clusters that scripts/with-test-db starts (tests/support).
# Every test runs with a home folder of its own in the build tree
# (test-home/<test>, HOME and XDG_CONFIG_HOME): a test never reads or writes
# the files of the user who runs the suite.
function(wpv_add_test target)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;DEFINES;DEPENDS;INCLUDES" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${T_LIBS} Qt6::Test)
  if(T_DEFINES)
    target_compile_definitions(${target} PRIVATE ${T_DEFINES})
  endif()
  if(T_INCLUDES)
    target_include_directories(${target} PRIVATE ${T_INCLUDES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(REGEX REPLACE "^tst_(${folder}_)?" "" short ${target})
  set(home ${CMAKE_BINARY_DIR}/test-home/${folder}.${short})
  file(MAKE_DIRECTORY ${home}/.config)
  add_test(NAME ${folder}.${short} COMMAND ${target})
  set(environment "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config")
  if(T_GUI)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${folder}.${short} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# wpv_python_fixtures(<target> <script> <output dir>): workbooks that a Python
# script writes with openpyxl at build time (the Debian python3 has it).
set(WPV_PYTHON /usr/bin/python3 CACHE FILEPATH "Python 3 with openpyxl, for test fixtures")
function(wpv_python_fixtures target script outdir)
  add_custom_command(
    OUTPUT ${outdir}/stamp
    COMMAND ${WPV_PYTHON} ${script} ${outdir}
    DEPENDS ${script}
    COMMENT "Writing the test workbooks of ${target} with openpyxl"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${outdir}/stamp)
endfunction()
