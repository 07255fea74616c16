# The plug-in: JUCE's shared code target ("Sorvelin") holds the framework's
# modules compiled with the plug-in's settings; the formats link it and the
# plug-in's layer (cmake/Couches.cmake). It carries nothing a plug-in does not
# need: no plug-in hosting, no modal loops, hidden symbols, and each plug-in
# binary exports only its format's entry points. The LV2 plug-ins have entry
# points of our own (cmake/LV2.cmake).

set(sorvelin_formats VST3 Standalone)
if(APPLE)
  list(APPEND sorvelin_formats AU)
endif()

juce_add_plugin(Sorvelin
  COMPANY_NAME "Quendal"
  COMPANY_WEBSITE "https://quendal.fr"
  PRODUCT_NAME "Sorvelin"
  VERSION ${PROJECT_VERSION}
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
  AU_MAIN_TYPE kAudioUnitType_Effect)

target_compile_definitions(Sorvelin PUBLIC ${sorvelin_definitions})
target_link_libraries(Sorvelin
  PRIVATE
    ${sorvelin_modules}
  PUBLIC
    SorvelinJuceNoyau
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The standalone application offers JACK (PipeWire's included) beside ALSA.
# Only the audio devices module reads the switch, so only it is compiled
# with it.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
  PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)

foreach(format ${sorvelin_formats})
  target_link_libraries(Sorvelin_${format} PRIVATE SorvelinPlugin)
endforeach()

# The standalone application is our own class, with its own window in French
# (plugin/autonome/); only its target needs to know.
set(sorvelin_sources_autonome
  "${CMAKE_SOURCE_DIR}/plugin/autonome/ApplicationAutonome.cpp"
  "${CMAKE_SOURCE_DIR}/plugin/autonome/FenetreAutonome.cpp"
  "${CMAKE_SOURCE_DIR}/plugin/autonome/LimitesFenetre.cpp")
target_sources(Sorvelin_Standalone PRIVATE ${sorvelin_sources_autonome})
target_compile_definitions(Sorvelin_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
sorvelin_instrumenter_sources(${sorvelin_sources_autonome})

# Only the format's entry points leave a plug-in binary: the C++ runtime's
# template instances would otherwise be exported too, and a host could bind
# its own uses of them to ours.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(format VST3)
    set(carte "${CMAKE_SOURCE_DIR}/cmake/exports-${format}.map")
    target_link_options(Sorvelin_${format} PRIVATE "LINKER:--version-script=${carte}")
    set_property(TARGET Sorvelin_${format} APPEND PROPERTY LINK_DEPENDS "${carte}")
  endforeach()
endif()

# One executable per source file of a folder (tools, benchmarks), named after
# the file; each caller then links it to the layer it needs.
function(sorvelin_executables dossier)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dossier}/*.cpp")
  foreach(source ${sources})
    get_filename_component(nom "${source}" NAME_WE)
    add_executable(${nom} "${source}")
    target_link_libraries(${nom} PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    sorvelin_instrumenter(${nom})
  endforeach()
endfunction()
