# The control's component side. The About window and the link label join mrmtts_core; TMrmTTSX,
# its type library and class factory make mrmttsx; libmrmttslib.so adds the five exports.
set(MRMTTS_MAKER_ADDRESS "https://murmel.example.org" CACHE STRING "The maker's web site the About window links to")
target_sources(mrmtts_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_form.cpp ${CMAKE_CURRENT_LIST_DIR}/about_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mrm_url.cpp)
target_compile_definitions(mrmtts_core PRIVATE MRMTTS_MAKER_ADDRESS="${MRMTTS_MAKER_ADDRESS}")

add_library(mrmttsx STATIC
  mrm_tts_x.cpp mrm_tts_x_events.cpp mrm_tts_x_inherited.cpp mrm_tts_x_persist.cpp
  mrm_tts_lib_typelib.cpp class_factory.cpp)
target_link_libraries(mrmttsx PUBLIC mrmtts_core platform_com platform_sapi platform_core)

add_library(mrmttslib SHARED exports/mrmttslib_exports.cpp)
target_link_libraries(mrmttslib PRIVATE mrmttsx)
target_link_options(mrmttslib PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports/mrmttslib.map
                                      -Wl,--no-undefined)
set_target_properties(mrmttslib PROPERTIES LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports/mrmttslib.map)

set(tests ${CMAKE_CURRENT_LIST_DIR}/tests)
orabel_add_test(mrmttsx_tests GUI
  SOURCES ${tests}/mrm_tts_x_test.cpp ${tests}/mrm_tts_x_server_test.cpp
          ${CMAKE_SOURCE_DIR}/platform/com/container/type_library_printer.cpp
  LIBS mrmttsx mrm_fake_bridge platform_sapi platform_registry)
mrm_place_test(mrmttsx_tests mrmtts_fake)

orabel_add_test(mrmtts_about_tests GUI
  SOURCES ${tests}/mrm_url_test.cpp ${tests}/about_form_test.cpp
  LIBS mrmtts_core platform_core Qt6::Test)
orabel_add_test(mrmttsx_no_gui_tests SOURCES ${tests}/mrm_tts_x_no_gui_test.cpp LIBS mrmttsx)

# Containers built as a user builds them: each links only the component layer, and the control comes
# from the registered libmrmttslib.so.
function(mrmtts_example name source)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/examples/${source})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${name} PRIVATE platform_com Qt6::Widgets)
endfunction()
# The container of the README's walk-through.
mrmtts_example(mrmtts_speak_to_wave speak_to_wave.cpp)
# One that ends while it still holds the control.
mrmtts_example(mrmtts_end_with_control end_with_control.cpp)
# One that forks after using the control, and a host that loads and unloads the library itself.
mrmtts_example(mrmtts_fork_with_control fork_with_control.cpp)
mrmtts_example(mrmtts_unload_rounds unload_rounds.cpp)
# A host that loads the control's library twice, under two file names.
mrmtts_example(mrmtts_two_copies two_copies.cpp)

# Beside the real bridge in build/bin: the control as a container uses it.
orabel_add_test(mrmttsx_bridge_tests GUI SOURCES ${tests}/mrm_tts_x_bridge_test.cpp
  LIBS mrmttsx platform_sapi platform_msgwin platform_audio platform_registry)
add_dependencies(mrmttsx_bridge_tests MrmMS5in)
