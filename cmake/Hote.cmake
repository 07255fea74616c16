# The tests load the built plug-ins as a host does and run the message loop
# while they wait, so they need what the plug-in itself must not carry:
# JUCE's VST3 and LV2 hosting and modal loops. They get them from this second
# library: the same product sources over a second build of the JUCE modules.

add_library(SorvelinHote STATIC ${sorvelin_sources})
target_include_directories(SorvelinHote PUBLIC "${CMAKE_SOURCE_DIR}")
target_compile_definitions(SorvelinHote
  PUBLIC
    ${sorvelin_definitions}
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1)
target_link_libraries(SorvelinHote
  PRIVATE
    ${sorvelin_modules}
    $<$<PLATFORM_ID:Linux>:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>
  PUBLIC
    SorvelinRessources
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
set_target_properties(SorvelinHote PROPERTIES
  POSITION_INDEPENDENT_CODE TRUE
  VISIBILITY_INLINES_HIDDEN TRUE
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden)
