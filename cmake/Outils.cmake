# Command-line tools: one executable per file in tools/.
file(GLOB sorvelin_outils CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/*.cpp")
foreach(source ${sorvelin_outils})
  get_filename_component(nom "${source}" NAME_WE)
  add_executable(${nom} "${source}")
  sorvelin_lier(${nom})
endforeach()
