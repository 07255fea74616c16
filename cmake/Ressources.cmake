# Pictures and outlines made by the scripts in resources/ (their outputs are
# committed, so a build needs no generator), embedded once for every library
# that links them.
juce_add_binary_data(SorvelinRessources
  HEADER_NAME RessourcesBinaires.h
  NAMESPACE ressources
  SOURCES
    "${CMAKE_SOURCE_DIR}/resources/decorclair.jpg"
    "${CMAKE_SOURCE_DIR}/resources/nom.svgpath")
set_target_properties(SorvelinRessources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
