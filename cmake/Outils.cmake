# Command-line tools: one executable per file in tools/.
sorvelin_executables(tools)
target_link_libraries(sorvelin-rendu PRIVATE SorvelinRendu)
target_link_libraries(sorvelin-controleur PRIVATE SorvelinTableau)
