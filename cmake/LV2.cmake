# The LV2 bundle: our own entry points around the processor (plugin/lv2/),
# two plug-ins (stereo and mono) and their window in one binary, and the
# Turtle written at build time from the parameter and preset tables.

set(sorvelin_lv2_bundle "${CMAKE_BINARY_DIR}/Sorvelin_artefacts/$<CONFIG>/LV2/Sorvelin.lv2")
set(sorvelin_lv2_binaire "Sorvelin.so")

# The URIs are written once, in plugin/lv2/Ports.h; the scripts and tests
# read them from there.
file(STRINGS "${CMAKE_SOURCE_DIR}/plugin/lv2/Ports.h" lignes REGEX "constexpr const char\\* uri(Stereo|Mono) = ")
foreach(ligne ${lignes})
  string(REGEX REPLACE ".*uri(Stereo|Mono) = \"([^\"]+)\".*" "\\1;\\2" paire "${ligne}")
  list(GET paire 0 nom)
  list(GET paire 1 uri)
  set(SORVELIN_LV2URI_${nom} "${uri}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/plugin/lv2/Ports.h")

# The entry points' own include root, as a layer's (cmake/Couches.cmake): a
# link to their folder alone.
set(sorvelin_lv2_racine "${CMAKE_BINARY_DIR}/couches/SorvelinLV2")
file(MAKE_DIRECTORY "${sorvelin_lv2_racine}/plugin")
file(CREATE_LINK "${CMAKE_SOURCE_DIR}/plugin/lv2" "${sorvelin_lv2_racine}/plugin/lv2" SYMBOLIC)

add_executable(sorvelin-turtle-lv2 "${CMAKE_SOURCE_DIR}/plugin/lv2/GenererTurtle.cpp")
target_include_directories(sorvelin-turtle-lv2 PRIVATE "${sorvelin_lv2_racine}")
target_link_libraries(sorvelin-turtle-lv2 PRIVATE SorvelinTable juce::juce_recommended_config_flags
                                                  juce::juce_recommended_warning_flags)

add_library(Sorvelin_LV2 MODULE
  "${CMAKE_SOURCE_DIR}/plugin/lv2/Entrees.cpp"
  "${CMAKE_SOURCE_DIR}/plugin/lv2/Instance.cpp"
  "${CMAKE_SOURCE_DIR}/plugin/lv2/Fenetre.cpp")
target_include_directories(Sorvelin_LV2 PRIVATE "${sorvelin_lv2_racine}")
target_link_libraries(Sorvelin_LV2 PRIVATE SorvelinPlugin juce::juce_recommended_config_flags
                                           juce::juce_recommended_warning_flags)
# The framework's X11 declarations: the message thread and the window's size
# hints use its own X11 functions.
target_compile_definitions(Sorvelin_LV2 PRIVATE JUCE_GUI_BASICS_INCLUDE_XHEADERS=1)
# Reading the hints back needs Xlib itself (the framework loads the same
# library at run time, without that function).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(Sorvelin_LV2 PRIVATE PkgConfig::X11)
sorvelin_bibliotheque(Sorvelin_LV2)
sorvelin_instrumenter(Sorvelin_LV2)
set_target_properties(Sorvelin_LV2 PROPERTIES
  PREFIX ""
  OUTPUT_NAME Sorvelin
  LIBRARY_OUTPUT_DIRECTORY "${sorvelin_lv2_bundle}"
  JUCE_PLUGIN_ARTEFACT_FILE "${sorvelin_lv2_bundle}")
# Only the entry points leave the binary.
set(carte "${CMAKE_SOURCE_DIR}/cmake/exports-LV2.map")
target_link_options(Sorvelin_LV2 PRIVATE "LINKER:--version-script=${carte}" "LINKER:--no-undefined")
set_property(TARGET Sorvelin_LV2 APPEND PROPERTY LINK_DEPENDS "${carte}")

set(sorvelin_lv2_turtle)
foreach(fichier manifest sorvelin prereglages fenetre)
  list(APPEND sorvelin_lv2_turtle "${sorvelin_lv2_bundle}/${fichier}.ttl")
endforeach()
add_custom_command(OUTPUT ${sorvelin_lv2_turtle}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${sorvelin_lv2_bundle}"
  COMMAND sorvelin-turtle-lv2 "${sorvelin_lv2_bundle}" "${sorvelin_lv2_binaire}"
  DEPENDS sorvelin-turtle-lv2
  COMMENT "Bundle LV2 : Turtle"
  VERBATIM)
add_custom_target(Sorvelin_LV2_Turtle DEPENDS ${sorvelin_lv2_turtle})
add_dependencies(Sorvelin_LV2 Sorvelin_LV2_Turtle)

# What the scripts need to know of this build (scripts/captures-jalv.sh):
# shell assignments, read with `.`.
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/sorvelin.env"
  CONTENT "SORVELIN_LV2URI='${SORVELIN_LV2URI_Stereo}'
SORVELIN_LV2URI_MONO='${SORVELIN_LV2URI_Mono}'
SORVELIN_LV2='${sorvelin_lv2_bundle}'
")
