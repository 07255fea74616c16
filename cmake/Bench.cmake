# Benchmarks print figures; they never fail a build. Each links the layer it
# measures, and nothing above it.
sorvelin_executables(bench)
# The engine's floor is measured with FFTW, in single precision.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(bench_moteur PRIVATE SorvelinMoteur PkgConfig::FFTW3F)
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
