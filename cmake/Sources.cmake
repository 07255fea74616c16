# What every build of the product's code shares: its sources, the JUCE
# modules it uses and the JUCE settings it is compiled with.

set(SORVELIN_LV2URI "https://quendal.fr/plugins/sorvelin")

file(GLOB_RECURSE sorvelin_sources CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/plugin/*.cpp"
  "${CMAKE_SOURCE_DIR}/engine/*.cpp"
  "${CMAKE_SOURCE_DIR}/autovox/*.cpp"
  "${CMAKE_SOURCE_DIR}/quendal/*.cpp")
# The standalone application belongs to its own format target only.
list(FILTER sorvelin_sources EXCLUDE REGEX "/plugin/autonome/")
file(GLOB sorvelin_sources_autonome CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/plugin/autonome/*.cpp")
sorvelin_instrumenter_sources(${sorvelin_sources} ${sorvelin_sources_autonome})

# The offline renderer's pieces, shared by the tool and its tests.
file(GLOB sorvelin_sources_rendu CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/rendu/*.cpp")

set(sorvelin_modules
  juce::juce_core
  juce::juce_events
  juce::juce_data_structures
  juce::juce_graphics
  juce::juce_gui_basics
  juce::juce_gui_extra
  juce::juce_audio_basics
  juce::juce_audio_formats
  juce::juce_audio_devices
  juce::juce_audio_processors
  juce::juce_audio_utils
  juce::juce_dsp)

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

# The standalone application offers JACK (PipeWire's included) beside ALSA.
# Only the audio devices module reads the switch, so only it is compiled
# with it.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
  PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)

# Gives `cible` the include paths and definitions of `bibliotheque` (JUCE's
# modules included) and links it, without compiling JUCE again.
function(sorvelin_lier cible bibliotheque)
  target_link_libraries(${cible} PRIVATE ${bibliotheque})
  target_include_directories(${cible} PRIVATE
    $<TARGET_PROPERTY:${bibliotheque},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${cible} PRIVATE
    $<TARGET_PROPERTY:${bibliotheque},COMPILE_DEFINITIONS>)
endfunction()
