# The VST3 preset files of the factory starting points, written at build time
# from the preset table by plugin/vst3/GenererPrereglages.cpp, in the folder
# layout hosts read below ~/.vst3/presets (scripts/installer.sh copies it
# there): <maker>/<plug-in>/<preset's name>.vstpreset.

set(sorvelin_vst3_prereglages_racine "${CMAKE_BINARY_DIR}/Sorvelin_artefacts/$<CONFIG>/VST3/presets")
set(sorvelin_vst3_prereglages
    "${sorvelin_vst3_prereglages_racine}/$<TARGET_PROPERTY:Sorvelin,JUCE_COMPANY_NAME>/$<TARGET_PROPERTY:Sorvelin,JUCE_PRODUCT_NAME>")

add_executable(sorvelin-prereglages-vst3 "${CMAKE_SOURCE_DIR}/plugin/vst3/GenererPrereglages.cpp")
target_link_libraries(sorvelin-prereglages-vst3 PRIVATE SorvelinTable juce::juce_recommended_config_flags
                                                        juce::juce_recommended_warning_flags)
# The class ID and the names come from the plug-in's own settings, those the
# framework makes the VST3 from.
target_compile_definitions(sorvelin-prereglages-vst3 PRIVATE
  "SORVELIN_CODE_FABRICANT=\"$<TARGET_PROPERTY:Sorvelin,JUCE_PLUGIN_MANUFACTURER_CODE>\""
  "SORVELIN_CODE_PLUGIN=\"$<TARGET_PROPERTY:Sorvelin,JUCE_PLUGIN_CODE>\""
  "SORVELIN_FABRICANT=\"$<TARGET_PROPERTY:Sorvelin,JUCE_COMPANY_NAME>\""
  "SORVELIN_PLUGIN=\"$<TARGET_PROPERTY:Sorvelin,JUCE_PRODUCT_NAME>\""
  "SORVELIN_CATEGORIES=\"$<JOIN:$<TARGET_PROPERTY:Sorvelin,JUCE_VST3_CATEGORIES>,|>\"")

set(temoin "${CMAKE_BINARY_DIR}/prereglages-vst3-$<CONFIG>.ecrits")
add_custom_command(OUTPUT "${temoin}"
  COMMAND "${CMAKE_COMMAND}" -E remove_directory "${sorvelin_vst3_prereglages}"
  COMMAND sorvelin-prereglages-vst3 "${sorvelin_vst3_prereglages}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${temoin}"
  DEPENDS sorvelin-prereglages-vst3
  COMMENT "Préréglages VST3"
  VERBATIM)
add_custom_target(Sorvelin_VST3_Prereglages DEPENDS "${temoin}")
add_dependencies(Sorvelin_VST3 Sorvelin_VST3_Prereglages)
set_target_properties(Sorvelin_VST3 PROPERTIES SORVELIN_PREREGLAGES "${sorvelin_vst3_prereglages}")
