# Benchmarks print figures; they never fail a build.
file(GLOB sorvelin_bench CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
foreach(source ${sorvelin_bench})
  get_filename_component(nom "${source}" NAME_WE)
  add_executable(${nom} "${source}")
  sorvelin_lier(${nom})
endforeach()
