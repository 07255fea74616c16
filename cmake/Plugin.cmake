# The plug-in: one static library ("Sorvelin", JUCE's shared-code target)
# holds the JUCE modules and all of the product's code. The plug-in formats,
# the tests, the benchmarks and the tools link it, so JUCE compiles once.

set(SORVELIN_LV2URI "https://quendal.fr/plugins/sorvelin")

set(sorvelin_formats VST3 LV2 Standalone)
if(APPLE)
  list(APPEND sorvelin_formats AU)
endif()

juce_add_plugin(Sorvelin
  COMPANY_NAME "Quendal"
  COMPANY_WEBSITE "https://quendal.fr"
  PRODUCT_NAME "Sorvelin"
  VERSION 1.0.0
  DESCRIPTION "Correcteur de timbre pour voix et instrument seul"
  BUNDLE_ID fr.quendal.sorvelin
  PLUGIN_MANUFACTURER_CODE Qndl
  PLUGIN_CODE Srvl
  FORMATS ${sorvelin_formats}
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE
  VST3_CATEGORIES Fx EQ
  AU_MAIN_TYPE kAudioUnitType_Effect
  LV2URI "${SORVELIN_LV2URI}")

file(GLOB_RECURSE sorvelin_sources CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/plugin/*.cpp"
  "${CMAKE_SOURCE_DIR}/engine/*.cpp"
  "${CMAKE_SOURCE_DIR}/autovox/*.cpp"
  "${CMAKE_SOURCE_DIR}/quendal/*.cpp")
target_sources(Sorvelin PRIVATE ${sorvelin_sources})

target_include_directories(Sorvelin PUBLIC "${CMAKE_SOURCE_DIR}")

target_compile_definitions(Sorvelin
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Lets tests and tools run the message loop for a while (timers, link).
    JUCE_MODAL_LOOPS_PERMITTED=1
    # Hosting is compiled in so that the tests and tools can load the built
    # artefacts exactly as a host would, without a second JUCE build.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JucePlugin_LV2URI="${SORVELIN_LV2URI}")

target_link_libraries(Sorvelin
  PRIVATE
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
    juce::juce_dsp
  PUBLIC
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# Everything that links the library (tests, tools, benchmarks) gets the same
# include paths and definitions as the plug-in without compiling JUCE again.
function(sorvelin_lier cible)
  target_link_libraries(${cible} PRIVATE Sorvelin)
  target_include_directories(${cible} PRIVATE
    $<TARGET_PROPERTY:Sorvelin,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${cible} PRIVATE
    $<TARGET_PROPERTY:Sorvelin,COMPILE_DEFINITIONS>)
endfunction()

# One executable per source file of a folder (tools, benchmarks), named after
# the file and linked like the tests.
function(sorvelin_executables dossier)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dossier}/*.cpp")
  foreach(source ${sources})
    get_filename_component(nom "${source}" NAME_WE)
    add_executable(${nom} "${source}")
    sorvelin_lier(${nom})
  endforeach()
endfunction()
