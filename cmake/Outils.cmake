# Command-line tools: one executable per file in tools/.
sorvelin_executables(tools)
target_link_libraries(sorvelin-rendu PRIVATE SorvelinRendu)
# The controller: the parameter table, the link and the dashboard, with the
# framework's core and events; none of the plug-in, its engine or its window.
target_link_libraries(sorvelin-controleur PRIVATE SorvelinTableau SorvelinReseau SorvelinJuceEvenements)
