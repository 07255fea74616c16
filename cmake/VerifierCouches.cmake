cmake_minimum_required(VERSION 3.22)

# Refuses an include that climbs a layer, in headers too (the include roots
# of cmake/Couches.cmake only see what a layer's own sources compile).
# Run by the build: cmake -DRACINE=<tree> -DCOUCHE=<folder>
#   -DPERMIS=<folders it may include from, comma-separated>
#   -DTEMOIN=<file touched when all is well> -P VerifierCouches.cmake
set(couches engine quendal autovox plugin tools)
string(REPLACE "," ";" PERMIS "${PERMIS}")

file(GLOB_RECURSE fichiers "${RACINE}/${COUCHE}/*.h" "${RACINE}/${COUCHE}/*.cpp")
set(fautes "")
foreach(fichier ${fichiers})
  file(STRINGS "${fichier}" lignes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(ligne ${lignes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" chemin "${ligne}")
    set(permis FALSE)
    foreach(dossier ${PERMIS})
      string(FIND "${chemin}" "${dossier}/" position)
      if(position EQUAL 0)
        set(permis TRUE)
      endif()
    endforeach()
    string(REGEX REPLACE "/.*$" "" premier "${chemin}")
    if(NOT permis AND premier IN_LIST couches)
      file(RELATIVE_PATH relatif "${RACINE}" "${fichier}")
      string(APPEND fautes "\n  ${relatif} : #include \"${chemin}\"")
    endif()
  endforeach()
endforeach()

if(fautes)
  message(FATAL_ERROR "La couche ${COUCHE}/ inclut une couche qui n'est pas au-dessous d'elle :${fautes}")
endif()
file(TOUCH "${TEMOIN}")
