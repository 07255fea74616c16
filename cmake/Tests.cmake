find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
# Independent loudness reference for the analyser's tests only.
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
include(GoogleTest)

# What every test program shares: GoogleTest, the test helpers' folder, the
# framework's optimisation and warnings.
function(sorvelin_programme_de_tests cible)
  target_include_directories(${cible} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${cible} PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
  target_compile_definitions(${cible} PRIVATE SORVELIN_RACINE="${CMAKE_SOURCE_DIR}")
  sorvelin_instrumenter(${cible})
endfunction()

# The allocation counter, shared by two programs (it replaces the global
# operator new: it is linked as an object, never left out of a link).
add_library(SorvelinAllocations OBJECT "${CMAKE_SOURCE_DIR}/tests/aides/Allocations.cpp")
target_include_directories(SorvelinAllocations PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(SorvelinAllocations PRIVATE juce::juce_recommended_config_flags)
sorvelin_instrumenter(SorvelinAllocations)

# The engine as it was on its former transform, to compare renders with: the
# engine's own sources under another namespace name (so that both engines live
# in one test program), the former transform's header found before the
# engine's own.
file(GLOB sorvelin_moteur_reference CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/*.cpp")
list(FILTER sorvelin_moteur_reference EXCLUDE REGEX "/engine/Transformee\\.cpp$")
add_library(SorvelinMoteurReference STATIC ${sorvelin_moteur_reference}
            "${CMAKE_SOURCE_DIR}/tests/engine/reference/TransformeeReference.cpp"
            "${CMAKE_SOURCE_DIR}/tests/engine/reference/RenduReference.cpp")
target_include_directories(SorvelinMoteurReference BEFORE PRIVATE "${CMAKE_SOURCE_DIR}/tests/engine/reference"
                           "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
target_compile_definitions(SorvelinMoteurReference PRIVATE sorvelin=sorvelinReference)
target_compile_options(SorvelinMoteurReference PRIVATE -ffp-contract=off)
target_link_libraries(SorvelinMoteurReference PRIVATE SorvelinJuceNoyau juce::juce_recommended_config_flags)
sorvelin_instrumenter(SorvelinMoteurReference)

# The engine alone, over the framework's core modules alone: this program
# links nothing else, which shows the engine needs nothing above it.
file(GLOB sorvelin_tests_moteur CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/engine/*.cpp")
add_executable(SorvelinTestsMoteur ${sorvelin_tests_moteur})
target_link_libraries(SorvelinTestsMoteur PRIVATE SorvelinMoteur SorvelinMoteurReference SorvelinAllocations
                                                  GTest::gtest GTest::gtest_main)
sorvelin_programme_de_tests(SorvelinTestsMoteur)
gtest_discover_tests(SorvelinTestsMoteur DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# Everything else but the host-level tests, over the plug-in's own library
# (the renderer's pieces on top).
file(GLOB_RECURSE sorvelin_tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.cpp")
list(FILTER sorvelin_tests EXCLUDE REGEX "/tests/(hote|engine|lv2|fuzz)/|/tests/aides/Allocations.cpp$")
add_executable(SorvelinTests ${sorvelin_tests})
target_link_libraries(SorvelinTests PRIVATE SorvelinRendu SorvelinTableau SorvelinAllocations GTest::gtest
                                            PkgConfig::EBUR128)
sorvelin_programme_de_tests(SorvelinTests)
# The command-line tools, run as a user would.
if(SORVELIN_OUTILS)
  target_compile_definitions(SorvelinTests PRIVATE SORVELIN_RENDU="$<TARGET_FILE:sorvelin-rendu>")
  add_dependencies(SorvelinTests sorvelin-rendu)
endif()
gtest_discover_tests(SorvelinTests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# Host-level tests load the built VST3 and LV2 bundles through JUCE's hosting
# classes, as a host does: they link the framework's hosting build and none
# of the product's code but its parameter and preset tables.
file(GLOB sorvelin_tests_hote CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/hote/*.cpp")
add_executable(SorvelinTestsHote ${sorvelin_tests_hote} "${CMAKE_SOURCE_DIR}/tests/aides/MainTests.cpp")
sorvelin_lier(SorvelinTestsHote SorvelinJuceHote)
target_include_directories(SorvelinTestsHote PRIVATE "${CMAKE_SOURCE_DIR}") # the French text helper
target_link_libraries(SorvelinTestsHote PRIVATE SorvelinTable GTest::gtest)
sorvelin_programme_de_tests(SorvelinTestsHote)
target_compile_definitions(SorvelinTestsHote PRIVATE
  SORVELIN_VST3="$<GENEX_EVAL:$<TARGET_PROPERTY:Sorvelin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
  SORVELIN_VST3_PREREGLAGES="$<GENEX_EVAL:$<TARGET_PROPERTY:Sorvelin_VST3,SORVELIN_PREREGLAGES>>"
  SORVELIN_LV2="$<GENEX_EVAL:$<TARGET_PROPERTY:Sorvelin_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
  SORVELIN_LV2_URI="${SORVELIN_LV2URI_Stereo}")
add_dependencies(SorvelinTestsHote Sorvelin_VST3 Sorvelin_LV2)
# Windows opened in a host and the standalone application share the display
# and its window manager (a test may start one, and stops it when it ends):
# they never run at the same time, even under ctest -j.
gtest_discover_tests(SorvelinTestsHote DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 RESOURCE_LOCK affichage)

# The LV2 bundle as an LV2 host sees it, through lilv: its ports, renders
# against the renderer's, its presets, states and link. Not the framework's
# hosting build, which carries a lilv of its own: the framework's core and
# the parameter and preset tables alone. The plug-in runs its own message
# thread, which needs a display (ctest runs under xvfb-run).
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
file(GLOB sorvelin_tests_lv2 CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/lv2/*.cpp")
add_executable(SorvelinTestsLV2 ${sorvelin_tests_lv2} "${CMAKE_SOURCE_DIR}/tests/aides/PortsEssai.cpp")
# The allocation counter, exported so that the plug-in's binary takes its
# allocator from the program.
set_target_properties(SorvelinTestsLV2 PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(SorvelinTestsLV2 PRIVATE SorvelinTable SorvelinJuceNoyau SorvelinAllocations GTest::gtest GTest::gtest_main
                                               PkgConfig::LILV PkgConfig::SNDFILE PkgConfig::X11 ${CMAKE_DL_LIBS})
sorvelin_programme_de_tests(SorvelinTestsLV2)
target_compile_definitions(SorvelinTestsLV2 PRIVATE
  SORVELIN_LV2="$<GENEX_EVAL:$<TARGET_PROPERTY:Sorvelin_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
  SORVELIN_LV2_URI="${SORVELIN_LV2URI_Stereo}"
  SORVELIN_LV2_URI_MONO="${SORVELIN_LV2URI_Mono}")
add_dependencies(SorvelinTestsLV2 Sorvelin_LV2)
if(SORVELIN_OUTILS)
  target_compile_definitions(SorvelinTestsLV2 PRIVATE SORVELIN_RENDU="$<TARGET_FILE:sorvelin-rendu>")
  add_dependencies(SorvelinTestsLV2 sorvelin-rendu)
endif()
gtest_discover_tests(SorvelinTestsLV2 DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# The bundle's Turtle, checked by lv2_validate against the LV2 vocabularies
# installed on the machine.
find_program(SORVELIN_LV2_VALIDATE lv2_validate REQUIRED)
add_test(NAME LV2TurtleValide
  COMMAND sh -c "\"$0\" \"$1\"/*.ttl" "${SORVELIN_LV2_VALIDATE}"
          "$<GENEX_EVAL:$<TARGET_PROPERTY:Sorvelin_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
set_tests_properties(LV2TurtleValide PROPERTIES FAIL_REGULAR_EXPRESSION "Found [1-9][0-9]* errors")

# Every source and header as .clang-format makes it.
add_test(NAME FormatageDuCode COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/verifier-format.sh" "${CMAKE_SOURCE_DIR}")

# The committed pictures and outlines are what their generators make.
add_test(NAME RessourcesReproductibles COMMAND bash "${CMAKE_SOURCE_DIR}/resources/verifier.sh")
set_tests_properties(RessourcesReproductibles PROPERTIES SKIP_RETURN_CODE 77)

# The standalone application opens and quits as a user would use it.
add_test(NAME ApplicationAutonome
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/autonome/ouvrir-fermer.sh"
          "$<TARGET_FILE:Sorvelin_Standalone>" "${CMAKE_BINARY_DIR}/artefacts")
set_tests_properties(ApplicationAutonome PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK affichage)
