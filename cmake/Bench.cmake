# Benchmarks print figures; they never fail a build. Each links the layer it
# measures, and nothing above it.
sorvelin_executables(bench)
# The engine's floor is measured with the FFTW the engine uses.
target_link_libraries(bench_moteur PRIVATE SorvelinMoteur SorvelinFftw)
target_link_libraries(bench_analyseur PRIVATE SorvelinQuendal)
target_link_libraries(bench_auto PRIVATE SorvelinAutovox)
target_include_directories(bench_auto PRIVATE "${CMAKE_SOURCE_DIR}/tests") # its test signals
target_link_libraries(bench_editeur PRIVATE SorvelinPlugin)
# The renderer, run as a process on a batch.
target_link_libraries(bench_rendu PRIVATE SorvelinMoteur PkgConfig::SNDFILE) # the test signals use the engine
target_include_directories(bench_rendu PRIVATE "${CMAKE_SOURCE_DIR}/tests")
if(SORVELIN_OUTILS)
  target_compile_definitions(bench_rendu PRIVATE SORVELIN_RENDU="$<TARGET_FILE:sorvelin-rendu>")
  add_dependencies(bench_rendu sorvelin-rendu)
endif()
# The controller and its dashboard, run as a process under 64 fake instances.
target_link_libraries(bench_tableau PRIVATE SorvelinJuceNoyau)
target_include_directories(bench_tableau PRIVATE "${CMAKE_SOURCE_DIR}/tests")
if(SORVELIN_OUTILS)
  target_compile_definitions(bench_tableau PRIVATE SORVELIN_CONTROLEUR="$<TARGET_FILE:sorvelin-controleur>")
  add_dependencies(bench_tableau sorvelin-controleur)
endif()
# The built plug-in, loaded as a host loads it (the framework's hosting
# build, made for the host-level tests).
if(TARGET SorvelinJuceHote)
  add_executable(bench_plugin "${CMAKE_SOURCE_DIR}/bench/hote/bench_plugin.cpp")
  sorvelin_lier(bench_plugin SorvelinJuceHote)
  target_link_libraries(bench_plugin PRIVATE SorvelinFftw juce::juce_recommended_config_flags)
  target_include_directories(bench_plugin PRIVATE "${CMAKE_SOURCE_DIR}/tests" # the hosting helper
                                                  "${CMAKE_SOURCE_DIR}")      # the engine's frame size
  target_compile_definitions(bench_plugin PRIVATE
    SORVELIN_VST3="$<GENEX_EVAL:$<TARGET_PROPERTY:Sorvelin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
  add_dependencies(bench_plugin Sorvelin_VST3)
endif()
