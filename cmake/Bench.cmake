# Benchmarks print figures; they never fail a build. Each links the layer it
# measures, and nothing above it.
sorvelin_executables(bench)
target_link_libraries(bench_moteur PRIVATE SorvelinMoteur)
target_link_libraries(bench_analyseur PRIVATE SorvelinQuendal)
target_link_libraries(bench_auto PRIVATE SorvelinAutovox)
target_include_directories(bench_auto PRIVATE "${CMAKE_SOURCE_DIR}/tests") # its test signals
target_link_libraries(bench_editeur PRIVATE SorvelinPlugin)
