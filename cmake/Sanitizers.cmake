# Sanitizer builds.
#
# ThreadSanitizer instruments the whole tree, JUCE included: it must see every
# lock and atomic to judge the paths between the audio, message, worker and
# link threads.
#
# AddressSanitizer with UndefinedBehaviorSanitizer instruments the product's
# code, the tests and the tools (any finding stops the test that met it);
# JUCE's own modules are compiled exactly as in the release build, so that
# ccache gives them back instead of compiling two more copies of JUCE. The
# instrumented code is optimised at -O1, as the sanitizers advise: it
# compiles in half the time of -O3 and still runs the suite quickly.
if(SORVELIN_TSAN AND SORVELIN_ASAN)
  message(FATAL_ERROR "SORVELIN_TSAN et SORVELIN_ASAN ne se combinent pas : choisissez-en un.")
endif()
if(SORVELIN_TSAN)
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
endif()

set(sorvelin_options_asan -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer -g1 -O1)
if(SORVELIN_ASAN)
  add_link_options(-fsanitize=address,undefined)
endif()

# Instruments `cible` (every source of its own) under AddressSanitizer. The
# options go on the sources, not the target, so that they come after the
# optimisation level the target inherits from JUCE's recommended flags.
function(sorvelin_instrumenter cible)
  if(SORVELIN_ASAN)
    get_target_property(sources ${cible} SOURCES)
    sorvelin_instrumenter_sources(${sources})
  endif()
endfunction()

# Instruments these sources wherever they are compiled.
function(sorvelin_instrumenter_sources)
  if(SORVELIN_ASAN)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${sorvelin_options_asan}")
  endif()
endfunction()
