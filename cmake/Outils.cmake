# Command-line tools: one executable per file in tools/. The renderer's own
# pieces (tools/rendu/) are compiled into it and into the tests.
sorvelin_executables(tools)
target_sources(sorvelin-rendu PRIVATE ${sorvelin_sources_rendu})
