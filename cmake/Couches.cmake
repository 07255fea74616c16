# The product's code, one static library per layer, each linking only the
# layers below it:
#
#   SorvelinRendu    tools/rendu/    the offline renderer's pieces
#   SorvelinPlugin   plugin/         processor, parameters, window
#   SorvelinAutovox  autovox/        the Auto analysis
#   SorvelinQuendal  quendal/        the maker's library       (framework)
#   SorvelinReseau   quendal/reseau/ the controller link       (framework's core and events)
#   SorvelinMixauto  quendal/mixauto/ track family from a name (no framework)
#   SorvelinTable    plugin/table/   the parameters and presets (framework's core)
#   SorvelinMoteur   engine/         the correction engine     (framework's core)
#
# The maker's inline helpers at the root of quendal/ that need at most the
# framework's core (texts, UTF-8, the reading of a switch) are reachable from
# every layer through SorvelinQuendalEntetes.
#
# The LV2 entry points (plugin/lv2/) belong to the LV2 plug-in alone
# (cmake/LV2.cmake).
#
# Each layer sees its own folder and those of the layers it links, nothing
# else: its include root, in the build tree, holds only a link to its folder,
# so an include that climbs a layer does not compile. The build also reads
# every header and source of a layer and refuses such an include wherever it
# is (cmake/VerifierCouches.cmake).

# The framework as the product's code compiles against it: the plug-in's
# settings, headers and modules.
add_library(SorvelinCadre INTERFACE)
target_include_directories(SorvelinCadre INTERFACE $<TARGET_PROPERTY:Sorvelin,INCLUDE_DIRECTORIES>)
target_compile_definitions(SorvelinCadre INTERFACE $<TARGET_PROPERTY:Sorvelin,COMPILE_DEFINITIONS>)
target_link_libraries(SorvelinCadre INTERFACE Sorvelin)

# A layer made of every source below `dossier` (relative to the tree), except
# those matching `exclure`; it may include from the folders `permis` (its own
# is always allowed).
function(sorvelin_couche cible dossier)
  cmake_parse_arguments(ARG "" "EXCLURE" "PERMIS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dossier}/*.cpp")
  file(GLOB_RECURSE tout CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dossier}/*.cpp" "${CMAKE_SOURCE_DIR}/${dossier}/*.h")
  if(ARG_EXCLURE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLURE}")
  endif()
  add_library(${cible} STATIC ${sources})

  set(racine "${CMAKE_BINARY_DIR}/couches/${cible}")
  get_filename_component(parent "${racine}/${dossier}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${dossier}" "${racine}/${dossier}" SYMBOLIC)
  target_include_directories(${cible} PUBLIC "${racine}")

  target_link_libraries(${cible} PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
  sorvelin_bibliotheque(${cible})
  sorvelin_instrumenter(${cible})

  set(temoin "${CMAKE_BINARY_DIR}/couches/${cible}.verifiee")
  string(REPLACE ";" "," permis "${dossier};${ARG_PERMIS}")
  add_custom_command(OUTPUT "${temoin}"
    COMMAND "${CMAKE_COMMAND}" "-DRACINE=${CMAKE_SOURCE_DIR}" "-DCOUCHE=${dossier}"
            "-DPERMIS=${permis}" "-DTEMOIN=${temoin}"
            -P "${CMAKE_SOURCE_DIR}/cmake/VerifierCouches.cmake"
    DEPENDS ${tout} "${CMAKE_SOURCE_DIR}/cmake/VerifierCouches.cmake"
    COMMENT "Couche ${dossier}/ : inclusions"
    VERBATIM)
  add_custom_target(${cible}Verifiee DEPENDS "${temoin}")
  add_dependencies(${cible} ${cible}Verifiee)
endfunction()

# The engine's transforms: FFTW in single precision, linked statically and
# privately (the plug-ins export only their entry points), so that its planner
# and wisdom are ours alone in a host whose other plug-ins use FFTW too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED fftw3f)
find_library(SORVELIN_FFTW3F_STATIQUE NAMES libfftw3f.a HINTS ${FFTW3F_LIBRARY_DIRS} REQUIRED)
add_library(SorvelinFftw INTERFACE)
target_include_directories(SorvelinFftw INTERFACE ${FFTW3F_INCLUDE_DIRS})
target_link_libraries(SorvelinFftw INTERFACE "${SORVELIN_FFTW3F_STATIQUE}" m)

sorvelin_couche(SorvelinMoteur engine)
target_link_libraries(SorvelinMoteur PUBLIC SorvelinJuceNoyau PRIVATE SorvelinFftw)
# No fused multiply-adds: the versions of the per-bin loops for each kind of
# processor (engine/Vectoriel.h) then compute the same bits. Floating-point
# exceptions are never looked at: without their traps, the compiler may
# compute both sides of a per-bin choice and keep one, which lets those loops
# run on vector registers on processors without masked vector operations
# (AVX2); the values computed are the same.
target_compile_options(SorvelinMoteur PRIVATE -ffp-contract=off -fno-trapping-math)

# The maker's inline helpers, alone in their include root.
set(sorvelin_entetes_quendal Texte.h Utf8.h parametres/Interrupteur.h)
add_library(SorvelinQuendalEntetes INTERFACE)
foreach(entete ${sorvelin_entetes_quendal})
  set(lien "${CMAKE_BINARY_DIR}/couches/SorvelinQuendalEntetes/quendal/${entete}")
  get_filename_component(parent "${lien}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/quendal/${entete}" "${lien}" SYMBOLIC)
endforeach()
target_include_directories(SorvelinQuendalEntetes INTERFACE "${CMAKE_BINARY_DIR}/couches/SorvelinQuendalEntetes")

# The parameter and preset tables, for whatever needs them without the
# plug-in (the LV2 Turtle's generator, the controller): the framework's core
# and the maker's inline helpers.
sorvelin_couche(SorvelinTable plugin/table PERMIS quendal)
target_link_libraries(SorvelinTable PUBLIC SorvelinJuceNoyau SorvelinQuendalEntetes)

# The controller link, both ends, for the plug-in and for the controller
# program: the framework's core and the headers of its events module (the
# program that links it supplies that module's code once).
sorvelin_couche(SorvelinReseau quendal/reseau PERMIS quendal)
target_link_libraries(SorvelinReseau PUBLIC SorvelinJuceEvenementsEntetes SorvelinQuendalEntetes)

# The track family from its name: no framework at all.
sorvelin_couche(SorvelinMixauto quendal/mixauto)

sorvelin_couche(SorvelinQuendal quendal EXCLURE "/quendal/(reseau|mixauto)/[^/]*\\.cpp$")
target_link_libraries(SorvelinQuendal PUBLIC SorvelinReseau SorvelinMixauto SorvelinCadre)

sorvelin_couche(SorvelinAutovox autovox PERMIS engine quendal)
target_link_libraries(SorvelinAutovox PUBLIC SorvelinMoteur SorvelinQuendal)

# The standalone application and its window belong to its format target only
# (they need the framework's standalone support); its audio settings panel is
# the plug-in layer's, where tests reach it.
sorvelin_couche(SorvelinPlugin plugin
                EXCLURE "/plugin/(autonome/(ApplicationAutonome|FenetreAutonome|LimitesFenetre)\\.cpp|table/.*|lv2/.*|vst3/.*)$"
                PERMIS engine quendal autovox)
target_link_libraries(SorvelinPlugin PUBLIC SorvelinAutovox SorvelinRessources SorvelinTable)

# The renderer reads and writes audio files through libsndfile (WAV, AIFF,
# FLAC, Ogg Vorbis, Opus, MP3), so that the plug-ins' own build needs none of
# those codecs.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile>=1.1)
sorvelin_couche(SorvelinRendu tools/rendu PERMIS engine quendal autovox plugin)
target_link_libraries(SorvelinRendu PUBLIC SorvelinPlugin PkgConfig::SNDFILE)

# The controller's web dashboard: its server (cpp-httplib), registry and page.
# It needs the parameter table, the link and the track family, nothing of the
# plug-in itself.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
sorvelin_couche(SorvelinTableau tools/tableau PERMIS quendal plugin/table)
target_link_libraries(SorvelinTableau PUBLIC SorvelinTable SorvelinReseau SorvelinMixauto PRIVATE PkgConfig::HTTPLIB)
# The page, its script and its style, served as they are in tools/tableau/page/
# (the script after the values the server puts before it).
include("${CMAKE_SOURCE_DIR}/cmake/Incorporer.cmake")
sorvelin_incorporer_tableau(SorvelinTableau)
