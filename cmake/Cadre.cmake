# The framework (JUCE), compiled once per configuration.
#
# Its core modules (juce_core, juce_audio_basics) are compiled once, into
# SorvelinJuceNoyau, for every target: the engine needs nothing more. The
# other modules are compiled in the plug-in's shared code target, `Sorvelin`
# (cmake/Plugin.cmake), with the plug-in's settings and without plug-in
# hosting or modal loops; and a second time, with both, into SorvelinJuceHote
# for the host-level tests alone.

# The framework's settings, the same for every target that includes its
# headers.
set(sorvelin_definitions
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  SORVELIN_VERSION="${PROJECT_VERSION}")

# The plug-in's modules beyond the core ones.
set(sorvelin_modules
  juce::juce_events
  juce::juce_data_structures
  juce::juce_graphics
  juce::juce_gui_basics
  juce::juce_gui_extra
  juce::juce_audio_formats
  juce::juce_audio_devices
  juce::juce_audio_processors
  juce::juce_audio_utils)

# Position-independent (the plug-ins are shared objects) and hidden: only
# each format's entry points leave a plug-in binary.
function(sorvelin_bibliotheque cible)
  set_target_properties(${cible} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
endfunction()

add_library(SorvelinJuceNoyau STATIC)
foreach(module juce_core juce_audio_basics)
  get_target_property(sources ${module} INTERFACE_SOURCES)
  target_sources(SorvelinJuceNoyau PRIVATE ${sources})
  # Whoever uses the module from now on gets its headers, settings and
  # system libraries, not its sources: they are compiled here, once.
  set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()
target_link_libraries(SorvelinJuceNoyau
  PUBLIC juce::juce_core juce::juce_audio_basics
  PRIVATE juce::juce_recommended_config_flags)
target_compile_definitions(SorvelinJuceNoyau PUBLIC ${sorvelin_definitions})
sorvelin_bibliotheque(SorvelinJuceNoyau)

# The framework's events module (message thread, timers, the link's
# connections) as the link's layer compiles against it: its headers and
# settings, never its sources, which whoever links a whole program supplies
# once: the plug-in's shared code target, or for a tool without the plug-in,
# SorvelinJuceEvenements.
add_library(SorvelinJuceEvenementsEntetes INTERFACE)
target_include_directories(SorvelinJuceEvenementsEntetes INTERFACE
  $<TARGET_PROPERTY:juce::juce_events,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(SorvelinJuceEvenementsEntetes INTERFACE
  $<TARGET_PROPERTY:juce::juce_events,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(SorvelinJuceEvenementsEntetes INTERFACE SorvelinJuceNoyau)

add_library(SorvelinJuceEvenements STATIC)
get_target_property(sorvelin_sources_evenements juce_events INTERFACE_SOURCES)
target_sources(SorvelinJuceEvenements PRIVATE ${sorvelin_sources_evenements})
target_link_libraries(SorvelinJuceEvenements
  PUBLIC SorvelinJuceEvenementsEntetes
  PRIVATE juce::juce_recommended_config_flags)
sorvelin_bibliotheque(SorvelinJuceEvenements)

# The host-level tests load the built bundles as a host does and run the
# message loop while they wait: they need what the plug-in must not carry.
if(SORVELIN_TESTS)
  add_library(SorvelinJuceHote STATIC)
  target_link_libraries(SorvelinJuceHote
    PRIVATE
      juce::juce_audio_processors
      $<$<PLATFORM_ID:Linux>:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>
      juce::juce_recommended_config_flags
    PUBLIC SorvelinJuceNoyau)
  target_compile_definitions(SorvelinJuceHote
    PUBLIC
      JUCE_MODAL_LOOPS_PERMITTED=1
      JUCE_PLUGINHOST_VST3=1
      JUCE_PLUGINHOST_LV2=1)
endif()

# Gives `cible` the include paths and definitions of `bibliotheque` (the
# framework's modules included) and links it, without compiling the
# framework again.
function(sorvelin_lier cible bibliotheque)
  target_link_libraries(${cible} PRIVATE ${bibliotheque})
  target_include_directories(${cible} PRIVATE
    $<TARGET_PROPERTY:${bibliotheque},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${cible} PRIVATE
    $<TARGET_PROPERTY:${bibliotheque},COMPILE_DEFINITIONS>)
endfunction()
